#pragma once

#include <QtGlobal>
#include <memory>
#include <span>
#include <vector>

namespace kolibra {

/** An immutable array of 32-bit samples whose storage is shared: copies and sub-ranges cost a reference. */
class SampleArray {
public:
    SampleArray() = default;
    explicit SampleArray(std::vector<float> samples);
    /** A view of `size` floats at `data`, kept alive by `owner` (a decoded response, another array...). */
    SampleArray(std::shared_ptr<const void> owner, const float* data, qsizetype size);

    static SampleArray zeros(qsizetype size);

    const float* data() const { return m_data; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    float operator[](qsizetype index) const { return m_data[index]; }
    std::span<const float> span() const { return {m_data, static_cast<std::size_t>(m_size)}; }
    const float* begin() const { return m_data; }
    const float* end() const { return m_data + m_size; }

    /** The samples [offset, offset + count), clamped to the array, sharing this array's storage. */
    SampleArray mid(qsizetype offset, qsizetype count) const;
    /** A copy of `count` samples from `offset` into storage of its own, zero-padded past the end. */
    SampleArray copied(qsizetype offset, qsizetype count) const;
    /** Byte size of the samples this array shows. */
    qsizetype byteLength() const { return m_size * qsizetype(sizeof(float)); }

private:
    std::shared_ptr<const void> m_owner;
    const float* m_data = nullptr;
    qsizetype m_size = 0;
};

using SampleChannels = std::vector<SampleArray>;

} // namespace kolibra
