/*
 * Asks the range reader for one piece after another and joins the wanted channel's values,
 * stopping at the first error.
 */
#include "ChannelReading.h"

#include "audio/SampleRangeResponse.h"
#include "host/SampleRangeReader.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kolibra::cli {

Result<SampleArray> readChannel(SampleRangeReader& reader, const QString& path, int channel,
                                std::uint64_t start, std::uint64_t count) {
    std::vector<float> joined;
    std::uint64_t done = 0;
    while (done < count) {
        const std::uint64_t piece = std::min<std::uint64_t>(SampleRangeReader::maxSampleCount, count - done);
        auto bytes = reader.read(path, start + done, piece);
        if (!bytes) {
            return Failure{bytes.error()};
        }
        auto response = SampleRangeResponse::decode(std::move(*bytes));
        if (!response) {
            return Failure{response.error()};
        }
        const std::uint64_t got = response->sampleCount();
        // The array points into the decoded answer, so the answer moves into a shared owner first
        // and the values are taken from there, not from the moved-from response.
        if (done == 0 && got >= count) {
            auto owner = std::make_shared<const SampleRangeResponse>(std::move(*response));
            const auto values = owner->channel(std::size_t(channel));
            return SampleArray(owner, values.data(), qsizetype(values.size()));
        }
        // An answer without samples means the file ended early. Stopping avoids an endless loop,
        // and the caller gets fewer than `count` values, perhaps none.
        if (got == 0) {
            break;
        }
        const auto values = response->channel(std::size_t(channel));
        joined.insert(joined.end(), values.begin(), values.end());
        done += got;
    }
    return SampleArray(std::move(joined));
}

} // namespace kolibra::cli
