#pragma once

#include <QStringView>
#include <array>

namespace kolibra {

/** Spectral window kinds, in menu order. */
inline constexpr std::array<QStringView, 6> windowKinds{u"hann",   u"hamming", u"blackman",
                                                        u"parzen", u"cosine",  u"rectangular"};

/** The transform sizes the spectral engine accepts. */
inline constexpr std::array<int, 8> fftSizes{64, 128, 256, 512, 1024, 2048, 4096, 8192};

inline constexpr std::array<QStringView, 3> themes{u"auto", u"light", u"dark"};

inline constexpr std::array<QStringView, 9> spectrogramPalettes{
    u"prism", u"ember", u"aurora", u"dusk", u"prismDark", u"solar", u"glacier", u"acid", u"colorblindVivid"};

inline constexpr std::array<QStringView, 2> oscillogramAmplitudeScales{u"fixed", u"auto"};

/** Sample rate of a new blank file and of the default audio interpretation, in Hz. */
inline constexpr double defaultSampleRate = 38400;

/** Name of a new blank WAV file. */
inline constexpr QStringView defaultBlankFileName = u"Kolibra_file.wav";

template <typename List, typename Value> constexpr bool isOneOf(const List& list, const Value& value) {
    for (const auto& item : list) {
        if (item == value) {
            return true;
        }
    }
    return false;
}

} // namespace kolibra
