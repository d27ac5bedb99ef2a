// A large workspace of the run taken from calloc rather than value-initialised: for a block of
// this size calloc maps fresh pages, which the system hands out zeroed, so a page the computation
// never uses is never touched (value-initialisation writes every byte: the reduced constants are
// about 730 KB, of which a run at capacity uses some 450 KB); a block reused from the heap is
// cleared by calloc as value-initialisation would clear it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace torv {

// Holds one T whose value-initialised state is all bytes zero (a struct of arithmetic arrays
// such as ReducedNormConsts; tests check that for the types held), equal to T{}. calloc starts
// the lifetime of such an object in the block it returns. Throws std::bad_alloc when there is no
// memory for it.
template <typename T>
class ZeroedWorkspace {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "a zeroed workspace holds plain data only");

 public:
  ZeroedWorkspace() {
    // Room to align T within the block (calloc aligns for the fundamental types only).
    size_t space = sizeof(T) + alignof(T) - 1;
    block_ = std::calloc(1, space);
    if (block_ == nullptr) throw std::bad_alloc();
    void* at = block_;
    value_ = std::launder(static_cast<T*>(std::align(alignof(T), sizeof(T), at, space)));
  }
  ZeroedWorkspace(const ZeroedWorkspace&) = delete;
  ZeroedWorkspace& operator=(const ZeroedWorkspace&) = delete;
  ~ZeroedWorkspace() { std::free(block_); }

  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  void* block_ = nullptr;
  T* value_ = nullptr;
};

}  // namespace torv
