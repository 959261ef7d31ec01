/*
 * Registers one class under its name and a base, then checks that the shared registry creates it
 * by name and gives nothing for an unknown name or for its other base.
 */
#include "platform/ClassRegistry.h"

#include <gtest/gtest.h>

namespace {
struct Animal {
  virtual ~Animal() = default;
  virtual std::string sound() const = 0;
};
struct Other {
  virtual ~Other() = default;
};
// Other comes first, so the Animal part usually does not start at the object's own address;
// a->sound() works only if the registry converts the pointer properly.
struct Dog : Other, Animal {
  std::string sound() const override { return "woof"; }
};
}  // namespace

OV_REGISTER_CLASS(Dog, Animal)

TEST(ClassRegistry, CreatesOnlyRegisteredClassesOfTheAskedKind) {
  auto& reg = ClassRegistry::shared();
  auto a = reg.create<Animal>("Dog");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->sound(), "woof");
  EXPECT_EQ(reg.nameOf(*a), "Dog");
  EXPECT_TRUE(reg.create<Dog>("Dog"));
  // Registered, but not as this kind.
  EXPECT_FALSE(reg.create<Other>("Dog"));
  EXPECT_FALSE(reg.create<Animal>("Cat"));
  EXPECT_FALSE(reg.create<Animal>(""));
  EXPECT_TRUE(reg.isKindOf<Animal>("Dog"));
  auto names = reg.namesOfKind<Animal>();
  EXPECT_NE(std::find(names.begin(), names.end(), "Dog"), names.end());
}
