#pragma once

#include "shell/Language.h"
#include "shell/WindowKind.h"

#include <QString>
#include <optional>

namespace kolibra {

/**
 * What a window is created with: the page it shows and its parameters. They travel as the query of the
 * window's address ("?powerSpectrum=1&fftSize=512&lang=fr&theme=dark"), so that a window could also be
 * started elsewhere from its address alone; values outside the accepted lists are dropped when read.
 */
struct WindowArguments {
    WindowKind page = WindowKind::Main;
    std::optional<Language> language;
    /** "auto", "light" or "dark". */
    std::optional<QString> theme;
    /** One of the transform sizes; read for the power spectrum page only. */
    std::optional<int> fftSize;

    bool operator==(const WindowArguments&) const = default;
};

/**
 * The address of a secondary window: "?powerSpectrum=1" (with "&fftSize=N"), "?analysisTable=1" or the
 * manual's start page of the language ("docs/en/index.html" for English, the French pages otherwise),
 * then `lang` and `theme` when given. The manual's address carries only the theme.
 */
QString windowUrl(const WindowArguments& arguments);

/**
 * The page and parameters of an address. `analysisTable` in the query wins over `powerSpectrum`; an
 * address under "docs/" is the manual, whose language is the folder's.
 */
WindowArguments parseWindowUrl(const QString& url);

} // namespace kolibra
