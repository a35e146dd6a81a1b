# CSS scanner, grammar and style sheets; property names, shorthands and colours.
target_sources(qorcommon PRIVATE
  css.cpp
  css_color.cpp
  css_property.cpp
  css_scanner.cpp)
