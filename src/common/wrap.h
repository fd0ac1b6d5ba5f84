// Signed 32-bit arithmetic that wraps as two's complement, without undefined behaviour.
#pragma once

#include <cstdint>

namespace tracksnip {

inline int32_t wrap_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_shl7(int32_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) << 7); }

}  // namespace tracksnip
