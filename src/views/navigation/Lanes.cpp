/*
 * Decides which channels get a lane and how each lane is labelled. The entries from
 * visibleChannelEntries feed panelEntries, which needs the document's full channel count as well,
 * since the labels depend on it and not on how many lanes are shown.
 */
#include "views/navigation/Lanes.h"

namespace kolibra {

std::vector<ChannelEntry> visibleChannelEntries(int channelCount, bool showLeftChannel,
                                                bool showRightChannel) {
    std::vector<ChannelEntry> entries;
    for (int channel = 0; channel < channelCount; ++channel) {
        if ((channel == 0 && !showLeftChannel) || (channel == 1 && !showRightChannel)) {
            continue;
        }
        entries.push_back({channel});
    }
    return entries;
}

std::vector<PanelEntry> panelEntries(const std::vector<ChannelEntry>& entries, int channelCount) {
    std::vector<PanelEntry> panels;
    for (const ChannelEntry& entry : entries) {
        QString label;
        // Tests the document's count: a stereo file with only its second channel shown still reads
        // "Droit", not "Mono".
        if (channelCount == 1) {
            label = QStringLiteral("Mono");
        } else if (entry.channel == 0) {
            label = QStringLiteral("Gauche");
        } else if (entry.channel == 1) {
            label = QStringLiteral("Droit");
        } else {
            label = QStringLiteral("Canal %1").arg(entry.channel + 1);
        }
        // The size before the insertion is the lane, so a hidden channel leaves no gap: with
        // channel 0 hidden, channel 1 takes lane 0.
        panels.push_back({entry.channel, int(panels.size()), label});
    }
    return panels;
}

} // namespace kolibra
