#pragma once
// A block of bytes with one owner, made without clearing it: what fills it (the
// inflater, a file read) writes every byte, and clearing 13 MB first costs
// more than the copy that follows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vornel {

class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t size) : data_(new std::uint8_t[size]), size_(size) {}

    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

    // Keeps the first `size` bytes (a file that shrank while it was read).
    void shrink_to(std::size_t size) {
        if (size < size_) size_ = size;
    }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

}  // namespace vornel
