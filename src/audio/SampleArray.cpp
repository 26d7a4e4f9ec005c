/*
 * Builds float arrays that share ownership of their memory, as views or as copies.
 */
#include "audio/SampleArray.h"

#include <algorithm>

namespace kolibra {

SampleArray::SampleArray(std::vector<float> samples) {
    auto owner = std::make_shared<const std::vector<float>>(std::move(samples));
    // Data and size are read before the owner is moved away; the vector itself stays where it is
    // on the heap.
    m_data = owner->data();
    m_size = qsizetype(owner->size());
    m_owner = std::move(owner);
}

SampleArray::SampleArray(std::shared_ptr<const void> owner, const float* data, qsizetype size)
    : m_owner(std::move(owner)), m_data(size > 0 ? data : nullptr), m_size(std::max<qsizetype>(0, size)) {}

SampleArray SampleArray::zeros(qsizetype size) {
    return SampleArray(std::vector<float>(std::size_t(std::max<qsizetype>(0, size)), 0.0f));
}

SampleArray SampleArray::mid(qsizetype offset, qsizetype count) const {
    const qsizetype start = std::clamp<qsizetype>(offset, 0, m_size);
    const qsizetype length = std::clamp<qsizetype>(count, 0, m_size - start);
    // An empty part does not share the owner, so it cannot keep a large block alive.
    if (length == 0) {
        return {};
    }
    return SampleArray(m_owner, m_data + start, length);
}

// Unlike mid, this pads with zeros up to count: with 10 samples, copied(8, 5) holds samples 8 and
// 9 and three zeros, where mid(8, 5) is just 2 long.
SampleArray SampleArray::copied(qsizetype offset, qsizetype count) const {
    std::vector<float> out(std::size_t(std::max<qsizetype>(0, count)), 0.0f);
    const qsizetype start = std::clamp<qsizetype>(offset, 0, m_size);
    const qsizetype available = std::clamp<qsizetype>(m_size - start, 0, qsizetype(out.size()));
    std::copy_n(m_data + start, available, out.begin());
    return SampleArray(std::move(out));
}

} // namespace kolibra
