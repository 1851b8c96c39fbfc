// File: platform/skinkit/value.h
//
// How a control checks a property value and what a property holds before it is written, the
// same on every platform. A platform's Value (skinkit.h, skinkit_win.h) is a std::variant of an
// integer, a text, a colour and a view of bytes, in that order.

#ifndef PLATFORM_SKINKIT_VALUE_H_
#define PLATFORM_SKINKIT_VALUE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/skinkit/properties.h"

namespace skinkit {

// The places of the alternatives in a Value.
inline constexpr std::size_t kIntValue = 0;
inline constexpr std::size_t kTextValue = 1;
inline constexpr std::size_t kColorValue = 2;
inline constexpr std::size_t kBytesValue = 3;

template <typename V>
inline constexpr bool kIsValue =
    std::variant_size_v<V> == 4 &&
    std::is_same_v<std::variant_alternative_t<kIntValue, V>, std::int32_t>&&
        std::is_same_v<std::variant_alternative_t<kBytesValue, V>, std::span<const std::uint8_t>>;

// ValueFits()
// Whether `value` fits a property of type `type`: an integer for kInt, 0 or 1 for kBool, a text
// for kText and kFont, a colour for kColor, a view of bytes for kBytes.
template <typename V>
[[nodiscard]] bool ValueFits(PropertyType type, const V& value) {
  static_assert(kIsValue<V>);
  switch (type) {
    case PropertyType::kInt:
      return value.index() == kIntValue;
    case PropertyType::kBool:
      return value.index() == kIntValue &&
             (std::get<kIntValue>(value) == 0 || std::get<kIntValue>(value) == 1);
    case PropertyType::kText:
    case PropertyType::kFont:
      return value.index() == kTextValue;
    case PropertyType::kColor:
      return value.index() == kColorValue;
    case PropertyType::kBytes:
      return value.index() == kBytesValue;
  }
  return false;
}

// ValueFits()
// Whether property `number` is on `list` and `value` fits it.
template <typename V>
[[nodiscard]] bool ValueFits(std::span<const Property> list, int number, const V& value) {
  return number >= 0 && static_cast<std::size_t>(number) < list.size() &&
         ValueFits(list[static_cast<std::size_t>(number)].type, value);
}

// WindowExDefaults()
// WindowEx's property values before any is written: the switches kShowIcon, kMinButton,
// kCloseButton, kDraggable, kTitleVisible, kTaskbarIcon and kBorderWidth are 1, the other
// integers 0, texts empty, colours invalid, byte buffers absent.
template <typename V>
[[nodiscard]] std::array<V, WindowExProperty::kPropertyCount> WindowExDefaults() {
  static_assert(kIsValue<V>);
  std::array<V, WindowExProperty::kPropertyCount> values;
  const std::span<const Property> list = WindowExProperty::List();
  for (std::size_t i = 0; i < values.size(); ++i) {
    switch (list[i].type) {
      case PropertyType::kText:
      case PropertyType::kFont:
        values[i] = V(std::in_place_index<kTextValue>);
        break;
      case PropertyType::kColor:
        values[i] = V(std::in_place_index<kColorValue>);
        break;
      case PropertyType::kBytes:
        values[i] = V(std::in_place_index<kBytesValue>);
        break;
      default:
        values[i] = V(std::in_place_index<kIntValue>, 0);
    }
  }
  for (int on :
       {WindowExProperty::kShowIcon, WindowExProperty::kMinButton, WindowExProperty::kCloseButton,
        WindowExProperty::kDraggable, WindowExProperty::kTitleVisible,
        WindowExProperty::kTaskbarIcon, WindowExProperty::kBorderWidth}) {
    values[static_cast<std::size_t>(on)] = V(std::in_place_index<kIntValue>, 1);
  }
  return values;
}

}  // namespace skinkit

#endif  // PLATFORM_SKINKIT_VALUE_H_
