# Selector matching and the cascade into the declaration table.
target_sources(qorcommon PRIVATE css_match.cpp)
