#pragma once

#include <vector>

namespace qorhtml {

// Replaces the weights by their integer shares of `total`, walking from the first: each entry gets
// weight * what is left / the weight left (truncating), so that the shares sum exactly to the total
// and the remainder goes to the last weighted entry. Nothing changes when no weight is positive;
// a negative weight counts as 0.
void distribute(std::vector<int>& weights, int total);

} // namespace qorhtml
