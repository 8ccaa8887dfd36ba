// One owner for every kind of operating-system handle: the kind's traits say
// which value means "none" and how a handle is closed. Movable, not copyable.
#pragma once

#include <utility>

template <typename Traits>
class UniqueHandle {
 public:
  using Value = typename Traits::Value;

  UniqueHandle() = default;
  explicit UniqueHandle(Value value) : value_(value) {}
  UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  bool valid() const { return Traits::Valid(value_); }
  Value get() const { return value_; }
  Value release() { return std::exchange(value_, Traits::None()); }
  void reset(Value value = Traits::None()) {
    Value old = std::exchange(value_, value);
    if (Traits::Valid(old)) Traits::Close(old);
  }

 private:
  Value value_ = Traits::None();
};
