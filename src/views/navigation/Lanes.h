#pragma once

#include <QString>
#include <vector>

namespace kolibra {

/** A channel shown in a lane; its position in the list of entries is its lane. */
struct ChannelEntry {
    int channel = 0;
    bool operator==(const ChannelEntry&) const = default;
};

struct PanelEntry {
    int channel = 0;
    int lane = 0;
    QString label;
    bool operator==(const PanelEntry&) const = default;
};

/** The document's channels in index order, channel 0 and 1 only when shown; from 2 on always. */
std::vector<ChannelEntry> visibleChannelEntries(int channelCount, bool showLeftChannel,
                                                bool showRightChannel);

/** Each lane with its fixed, untranslated label ("Mono", "Gauche", "Droit", "Canal 3"...). */
std::vector<PanelEntry> panelEntries(const std::vector<ChannelEntry>& entries, int channelCount);

} // namespace kolibra
