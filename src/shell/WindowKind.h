#pragma once

#include "shell/Language.h"

#include <QSize>
#include <QString>
#include <optional>

namespace kolibra {

/** The program's windows, each known by its label. */
enum class WindowKind { Main, PowerSpectrum, AnalysisTable, Documentation };

/** How a window is created: its label, size, minimum size, parent and focus. */
struct WindowTraits {
    WindowKind kind;
    /** "main", "power-spectrum", "analysis-table" or "documentation". */
    QString label;
    QSize size;
    QSize minimumSize;
    /** The label of the window it belongs to and goes with, if any. */
    std::optional<QString> parentLabel;
    bool takesFocus = false;
};

const WindowTraits& windowTraits(WindowKind kind);
std::optional<WindowKind> windowKindForLabel(QStringView label);

/** A window's title in `language`; the main window's comes from the program version. */
QString windowTitle(WindowKind kind, Language language, const QString& version = {});

} // namespace kolibra
