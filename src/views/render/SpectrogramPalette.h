#pragma once

#include <QRgb>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace kolibra {

/** A colour with fractional components (0 to 255), before rounding. */
struct PaletteColor {
    double red = 0;
    double green = 0;
    double blue = 0;

    /** Each component rounded to a whole value in 0..255, fully opaque. */
    QRgb toRgb() const;
};

/** One spectrogram palette: eight colour stops at fixed positions, weakest level first. */
struct SpectrogramPalette {
    static constexpr std::array<double, 8> stopPositions{0,       0.1582,  0.32398, 0.45408,
                                                         0.52551, 0.66582, 0.83673, 1};

    QStringView key;
    QStringView label;
    std::array<std::array<std::uint8_t, 3>, 8> stops;

    /** The colour of a level v in [0, 1], interpolated linearly between the surrounding stops. */
    PaletteColor colorAt(double v) const;
};

/** The nine palettes in the order of the palette choice. */
std::span<const SpectrogramPalette> spectrogramPaletteList();

/** The palette with this key; an unrecognised key gives "prism". */
const SpectrogramPalette& spectrogramPalette(QStringView key);

/** 256 opaque colours: entry p holds the palette colour of min(1, max(0, p/255 + contrast/100)). */
using SpectrogramColorTable = std::array<QRgb, 256>;

/** The colour table of a palette and contrast, built on first use and kept for the program's life. */
std::shared_ptr<const SpectrogramColorTable> spectrogramColorTable(QStringView paletteKey, double contrast);

/**
 * Maps dB values to colour-table indices: threshold to 0, 0 dB to 255. A threshold at or above
 * 0 dB would divide by zero or invert the ramp, so it is read as -1 dB, the top of the amplitude
 * scale's range.
 */
class SpectrogramLevelMap {
public:
    explicit SpectrogramLevelMap(double threshold);

    /** (dB - threshold) x 255 / -threshold, before clamping. Affine, so it commutes with interpolation. */
    float position(float decibels) const { return (decibels - m_threshold) * m_scale; }

    /** The table index of a position: rounded and clamped to 0..255. */
    static int indexOfPosition(float position) {
        if (!(position > 0.0F)) {
            return 0;
        }
        return position >= 255.0F ? 255 : static_cast<int>(position + 0.5F);
    }

    int index(float decibels) const { return indexOfPosition(position(decibels)); }

private:
    float m_threshold;
    float m_scale;
};

/**
 * The displayed level of a dB value on the amplitude scale: the threshold clamped to [-120, -1],
 * contrast added, no 256-step quantisation.
 */
double amplitudeScaleLevel(double decibels, double threshold, double contrast);

/** The amplitude-scale colour of a dB value. */
PaletteColor amplitudeScaleColor(const SpectrogramPalette& palette, double decibels, double threshold,
                                 double contrast);

} // namespace kolibra
