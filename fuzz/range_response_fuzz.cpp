// Any bytes as a "KVR1" sample-range response, given as a byte array (in place or at an odd address) and
// as byte values: a decoded range whose every sample can be read, or an error text.
#include "audio/SampleRangeResponse.h"

#include <cstdlib>
#include <vector>

namespace {

volatile float sink;

float touch(const kolibra::SampleRangeResponse& response) {
    float sum = 0.0F;
    for (std::size_t c = 0; c < response.channelCount(); ++c) {
        const auto samples = response.channel(c);
        if (samples.size() != response.sampleCount()) {
            std::abort();
        }
        for (float s : samples) {
            sum += s;
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An owned copy (aligned), and a view one byte into a larger buffer (unaligned).
    const QByteArray owned(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<char> shifted(size + 1);
    std::copy(data, data + size, shifted.begin() + 1);
    const auto inPlace = kolibra::SampleRangeResponse::decode(owned);
    const auto copied = kolibra::SampleRangeResponse::decode(
        QByteArray::fromRawData(shifted.data() + 1, static_cast<qsizetype>(size)));
    const auto values = kolibra::SampleRangeResponse::decode(std::span<const std::uint8_t>(data, size));
    if (inPlace.ok() != copied.ok() || inPlace.ok() != values.ok() || inPlace.error() != copied.error()) {
        std::abort();
    }
    float sum = 0.0F;
    if (inPlace.ok()) {
        sum += touch(*inPlace) + touch(*copied) + touch(*values);
    }
    const auto range = kolibra::decodeSampleRange(owned);
    if (range.ok()) {
        for (const auto& channel : range->channels) {
            for (float s : channel) {
                sum += s;
            }
        }
    }
    sink = sum;
    return 0;
}
