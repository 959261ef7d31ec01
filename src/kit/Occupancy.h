#pragma once
// Which numbers of one root name are taken and which were given back, so
// that numbered names reuse the smallest free number. Together the two
// lists always hold exactly 0 … count − 1 of the numbers ever handed out.
#include <string>
#include <vector>

class Occupancy {
 public:
  explicit Occupancy(std::string rootName) : rootName_(std::move(rootName)) {}
  static Occupancy occupancyWithRootNamed(const std::string& root) { return Occupancy(root); }

  // The smallest free number, now taken; a new number when none is free.
  int takeNextFree();
  // Gives a taken number back; nothing for a number not taken.
  void freeNumber(int n);
  void sort();  // both lists ascending

  const std::string& rootName() const { return rootName_; }
  const std::vector<int>& taken() const { return taken_; }
  const std::vector<int>& free() const { return free_; }

  // Equal when the root names are.
  bool operator==(const Occupancy& other) const { return rootName_ == other.rootName_; }

 private:
  std::vector<int> taken_;
  std::vector<int> free_;
  std::string rootName_;
};
