#pragma once

#include "audio/EditTarget.h"

namespace kolibra {

/** The view as the editor sees it: a selection in seconds that tests set, and nothing else. */
class SelectionOnlyTarget : public EditTarget {
public:
    EditMarks marks;
    EditMarks editMarks() const override { return marks; }
    void selectRange(const EditSelection& selection) override { marks.selection = selection; }
    void clearSelection() override { marks.selection.reset(); }
    void fitDuration(double, double) override {}
    void clearTileCache() override {}
    void rewindPlayback() override {}
    void installAudioPlayback(const SampleChannels&, double) override {}
    void closeMenus() override {}
    void showError(const QString&) override {}
};

} // namespace kolibra
