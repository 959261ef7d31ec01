/*
 * Moves numbers between two lists, sorting first so that the front free number is the smallest.
 */
#include "kit/Occupancy.h"

#include <algorithm>

void Occupancy::sort() {
  std::sort(taken_.begin(), taken_.end());
  std::sort(free_.begin(), free_.end());
}

int Occupancy::takeNextFree() {
  sort();
  if (free_.empty()) {
    // With none free, taken_ holds 0 … size − 1, so {0, 1, 2} gives 3.
    const int n = static_cast<int>(taken_.size());
    taken_.push_back(n);
    return n;
  }
  const int n = free_.front();
  free_.erase(free_.begin());
  taken_.push_back(n);
  return n;
}

void Occupancy::freeNumber(int n) {
  auto it = std::find(taken_.begin(), taken_.end(), n);
  if (it == taken_.end()) return;
  taken_.erase(it);
  free_.push_back(n);
}
