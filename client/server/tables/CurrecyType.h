#pragma once
// Currency of a price (ShopTable.PayMethod).
#include <cstdint>

enum class CurrecyType : int32_t {
  Free = 0,
  Gold = 1,
  Diamond = 2,
};
