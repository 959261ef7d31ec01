/*
 * Checks the formula parser from text to number. A formula is compiled into a postfix program,
 * with constant parts folded on the way, and the program then runs on a stack of limited depth.
 * Variable names must be set before the formula, because parsing looks them up, and values are
 * passed as an array in the order of the names. The tests read the program back as text to see
 * what was folded, and check error messages with their positions, the limits on steps and depth,
 * and the seeded random numbers.
 */
#include "engine/numerics/HVFunctionParser.h"
#include "kit/HVRandom.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The degree factor formulas use: 3.1415926535 / 180.
const double kDeg = 3.1415926535 / 180.0;
// A positive, a negative and a fractional value, used for x, y and z wherever evaluate runs a
// formula.
const double X = 3.0, Y = -2.0, Z = 0.5;

HVFunctionParser parserFor(const std::string& formula, std::vector<std::string> names = {"x", "y", "z"}) {
  HVFunctionParser p;
  // The names go first, since setFunctionString parses at once and an unknown name is an error.
  p.setVariableNames(std::move(names));
  p.setFunctionString(formula);
  return p;
}

double evaluate(const std::string& formula) {
  HVFunctionParser p = parserFor(formula);
  // A parse error is reported but does not stop the run, so the other formulas of a table are
  // still checked.
  EXPECT_FALSE(p.errorString()) << formula << ": " << p.errorString().value_or("");
  const double values[3] = {X, Y, Z};
  return p.resultForVariableValues(values);
}

// std::fmod takes the sign of the dividend, while % in formulas takes that of the divisor. When
// the two differ, b is added once: -1 % 3 gives -1 and then 2, and 1 % -3 gives 1 and then -2.
double fmodDivisorSign(double a, double b) {
  double r = std::fmod(a, b);
  return (b > 0 && r < 0) || (b < 0 && r > 0) ? r + b : r;
}

}  // namespace

TEST(FunctionParser, EvaluatesLikeTheMathsLibrary) {
  struct Case {
    const char* formula;
    double expected;
  };
  // Operators of one rank group from the left, powers included: 2^3^2 is 8^2 = 64, not 2^9. * and
  // % share a rank, so 2*3%4 is 6 % 4 = 2. A sign binds tighter than ^, which makes -2^2 equal to
  // 4. rect includes its edges at 0.5 and -0.5. Only the final result is forced to be finite:
  // atan(1/0) sees the infinity and gives about 90, while x/0*0 ends as not-a-number and becomes
  // 0.
  const Case cases[] = {
      // Operators, precedence and associativity.
      {"1+2*3", 7},
      {"x*2+y", X * 2 + Y},
      {"x-y-z", (X - Y) - Z},
      {"x/y/z", (X / Y) / Z},
      {"7/2", 3.5},
      {"1+2*3^2", 1 + 2 * std::pow(3, 2)},
      {"(1+2)*3", 9},
      {"2*3%4", std::fmod(6, 4)},
      {"2^3^2", std::pow(std::pow(2, 3), 2)},
      {"10%3", 1},
      {"-1%3", 2},
      {"1%-3", -2},
      {"x%y", fmodDivisorSign(X, Y)},
      {"-7.5%2", fmodDivisorSign(-7.5, 2)},
      {"min(x, y)", std::fmin(X, Y)},
      {"max(x,y)", std::fmax(X, Y)},
      {"min(max(x, y), 2)", 2},
      // Signs belong to the operand of ^.
      {"-2^2", std::pow(-2, 2)},
      {"-x^2", std::pow(-X, 2)},
      {"2^-1", 0.5},
      {"x^-y", std::pow(X, -Y)},
      {"x*-y", X * -Y},
      {"--x", X},
      {"-+-x", X},
      {"- - -x", -X},
      {"+x", X},
      // Functions, in degrees where angles are involved.
      {"sin 90", std::sin(90 * kDeg)},
      {"sin(90)", std::sin(90 * kDeg)},
      {"sin x + 1", std::sin((X + 1) * kDeg)},
      {"sin(x) + 1", std::sin(X * kDeg) + 1},
      {"sin(x)^2", std::pow(std::sin(X * kDeg), 2)},
      {"cos(x)", std::cos(X * kDeg)},
      {"tan(x*10)", std::tan(X * 10 * kDeg)},
      {"asin(z)", std::asin(Z) / kDeg},
      {"acos(z)", std::acos(Z) / kDeg},
      {"atan(x)", std::atan(X) / kDeg},
      {"exp(z)", std::exp(Z)},
      {"log(x)", std::log(X)},
      {"sqrt(x)", std::sqrt(X)},
      {"sqr(y)", Y * Y},
      {"sqr x + 1", (X + 1) * (X + 1)},
      {"sgn(y)", -1},
      {"sgn(x)", 1},
      {"sgn(0)", 0},
      {"abs(y)", std::fabs(Y)},
      {"rect(z)", 1},
      {"rect(-0.5)", 1},
      {"rect(0.51)", 0},
      {"plus(y)", 0},
      {"plus(x)", X},
      {"floor(-z)", std::floor(-Z)},
      {"ceil(z)", std::ceil(Z)},
      {"floor(x/2)", std::floor(X / 2)},
      // saw is twice the distance to the nearest integer.
      {"saw(0)", 0},
      {"saw(0.25)", 2 * std::fabs(0.25 - std::round(0.25))},
      {"saw(0.5)", 1},
      {"saw(-0.25)", 2 * std::fabs(-0.25 - std::round(-0.25))},
      {"saw(x*0.55)", 2 * std::fabs(X * 0.55 - std::round(X * 0.55))},
      {"saw(-1.3)", 2 * std::fabs(-1.3 - std::round(-1.3))},
      {"pi", 2 * std::acos(0.0)},
      {"e", std::exp(1.0)},
      {"e^x", std::pow(std::exp(1.0), X)},
      {"  x  *  2  ", X * 2},
      {".5e1+5.", 10},
      {"x*y*z", X * Y * Z},
      // Results that are not finite come out as 0; intermediate ones pass.
      {"1/0", 0},
      {"log(0)+1", 0},
      {"sqrt(-1)", 0},
      {"x/0*0", 0},
      {"exp(1000)", 0},
      {"atan(1/0)", std::atan(HUGE_VAL) / kDeg},
  };
  for (const Case& c : cases) {
    const double got = evaluate(c.formula);
    // The tolerance grows with expected values above 1 and stays at 1e-12 below that, so rows
    // expecting 0 are not held to a bound of zero.
    EXPECT_NEAR(got, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected))) << c.formula;
  }
}

TEST(FunctionParser, OneArgumentFunctionsWithoutParenthesesTakeTheRest) {
  HVFunctionParser p = parserFor("sin x + 1", {"x"});
  // Without parentheses the sum is the argument: sin(89 + 1) is sin 90 = 1. With them it is sin 89
  // + 1, about 0.99985 + 1.
  const double x = 89;
  EXPECT_NEAR(p.resultForVariableValues(&x), 1.0, 1e-9);
  HVFunctionParser q = parserFor("sin(x) + 1", {"x"});
  EXPECT_NEAR(q.resultForVariableValues(&x), 1.99985, 1e-5);
}

TEST(FunctionParser, VariableNamesAndFunctionNames) {
  // Case matters; a variable may be called like a constant and hides it.
  HVFunctionParser p = parserFor("Sin(1)", {"x"});
  // Names are case-sensitive, so "Sin" is not the function sin.
  EXPECT_EQ(p.errorString(), "Unknown identifier");
  HVFunctionParser q = parserFor("Sin*e", {"Sin", "e"});
  const double v[2] = {2, 5};
  // The variable e hides the constant: 2 * 5 is 10, where Euler's number would give about 5.44.
  EXPECT_EQ(q.resultForVariableValues(v), 10);
  EXPECT_EQ(q.commandString(), "Sin e mul.");
  // Names beyond ASCII; positions count characters, not bytes.
  HVFunctionParser r = parserFor("α * 2", {"α"});
  const double a = 4;
  EXPECT_EQ(r.resultForVariableValues(&a), 8);
  HVFunctionParser s = parserFor("α + β", {"α"});
  EXPECT_EQ(s.errorString(), "Unknown identifier");
  // The formula has five characters but seven bytes in UTF-8, so a count of bytes would give 7
  // here.
  EXPECT_EQ(s.errorLocation(), 5);
}

TEST(FunctionParser, FoldsConstantsAndSimplifies) {
  struct Case {
    const char* formula;
    const char* program;
  };
  // Folding needs constant operands on both sides. 2*3*x groups as (2*3)*x and folds to 6, while
  // x*2*3 is (x*2)*3 and keeps both steps. abs and a minus sign vanish where they cannot change
  // the result, as in abs(-x) or cos(abs(x)). rnd(1) has a constant argument but must stay a step,
  // because each run draws a new number.
  const Case cases[] = {
      {"1+2*3", "7.0000."},
      {"x*2+y", "x 2.0000 mul y add."},
      {"abs(abs(-x))", "x abs."},
      {"abs(-x)", "x abs."},
      {"plus(abs(x))", "x abs."},
      {"sqr(abs(x))", "x sqr."},
      {"cos(abs(x))", "x cos."},
      {"rect(abs(x))", "x rect."},
      {"--x", "x."},
      {"---x", "x neg."},
      {"2*3*x", "6.0000 x mul."},
      {"x*2*3", "x 2.0000 mul 3.0000 mul."},
      {"-(1+2)", "-3.0000."},
      {"((1+2)*(3+4))^2", "441.0000."},
      {"sqrt(sqr(3)+sqr(4))*x", "5.0000 x mul."},
      {"min(1, max(2, 3)) + x", "1.0000 x add."},
      {"rnd(1)", "1.0000 rnd."},
      {"sin(30)", "0.5000."},
      {"x", "x."},
  };
  for (const Case& c : cases) EXPECT_EQ(parserFor(c.formula).commandString(), c.program) << c.formula;
  // An empty program prints as empty text, without the closing period.
  EXPECT_EQ(HVFunctionParser().commandString(), "");
}

TEST(FunctionParser, ReplacingAVariableFoldsAgain) {
  HVFunctionParser p = parserFor("x*y+3*y", {"x", "y"});
  EXPECT_TRUE(p.containsVariable("y"));
  p.replaceVariable("y", 2);
  // With y as 2, 3*y folds to 6 while x*2 has to stay, because x is still open.
  EXPECT_EQ(p.commandString(), "x 2.0000 mul 6.0000 add.");
  EXPECT_FALSE(p.containsVariable("y"));
  EXPECT_TRUE(p.containsVariable("x"));
  EXPECT_FALSE(p.containsVariable("nothing"));
  // The array keeps its layout after a replacement. The slot of y still exists, but its 123 is
  // ignored: 5*2 + 6 is 16.
  const double v[2] = {5, 123};
  EXPECT_EQ(p.resultForVariableValues(v), 16);
  p.replaceVariable("x", 1);
  // With the last variable gone everything folds: 1*2 + 6 is 8.
  EXPECT_EQ(p.commandString(), "8.0000.");
}

TEST(FunctionParser, ParseErrorsAndTheirPositions) {
  struct Case {
    const char* formula;
    const char* message;
    int location;
  };
  // The position is the end of the last token read, not the start of the one that fails: "1 2"
  // gives 1, not 2. An unknown name counts as read, so foo(1) gives 3, just behind the name.
  // Multiplication is never implied, which makes 2x an error, and 2e is one too because no
  // exponent follows.
  const Case cases[] = {
      {"x +", "Value expected", 3},
      {"", "Value expected", 0},
      {")", "Value expected", 0},
      {"1 + (2 * )", "Value expected", 8},
      {"foo(1)", "Unknown identifier", 3},
      {"Sin(1)", "Unknown identifier", 3},
      {"x + zz", "Unknown identifier", 6},
      {"max 1", "'(' expected", 3},
      {"max(1 2)", "',' expected", 5},
      {"(1", "')' expected", 2},
      {"sin(1", "')' expected", 5},
      {"max(1,2", "')' expected", 7},
      {"2x", "Syntax error", 1},
      {"1 2", "Syntax error", 1},
      {"x)", "Syntax error", 1},
      {"2e", "Syntax error", 1},
  };
  for (const Case& c : cases) {
    HVFunctionParser p = parserFor(c.formula, {"x", "y"});
    EXPECT_EQ(p.errorString(), c.message) << c.formula;
    EXPECT_EQ(p.errorLocation(), c.location) << c.formula;
  }
  // A good formula clears the error.
  HVFunctionParser p = parserFor("x +", {"x"});
  // Success is reported by the return value, and both message and position are reset.
  EXPECT_TRUE(p.setFunctionString("x + 1"));
  EXPECT_FALSE(p.errorString());
  EXPECT_EQ(p.errorLocation(), 0);
}

TEST(FunctionParser, FormulasBeyondTheProgramOrTheStackAreRefused) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const double x = 1.5;

  // 256 terms take 511 steps and fit; 257 would need 513.
  HVFunctionParser fits = parserFor("x" + repeat("+x", 255), {"x"});
  EXPECT_FALSE(fits.errorString());
  // 256 pushes and 255 additions make the 511 steps.
  EXPECT_EQ(fits.stepCount(), 511);
  EXPECT_EQ(fits.resultForVariableValues(&x), 256 * x);
  HVFunctionParser tooLong = parserFor("x" + repeat("+x", 256), {"x"});
  EXPECT_EQ(tooLong.errorString(), HVFunctionParser::tooLongMessage);
  EXPECT_EQ(tooLong.errorLocation(), 513);  // after the term whose sum did not fit

  // 1+(1+(...)) keeps one pending operand per level: 64 fit the stack.
  auto nested = [&](int levels) { return repeat("x+(", levels - 1) + "x" + repeat(")", levels - 1); };
  HVFunctionParser deep = parserFor(nested(64), {"x"});
  EXPECT_FALSE(deep.errorString());
  EXPECT_EQ(deep.resultForVariableValues(&x), 64 * x);
  HVFunctionParser tooDeep = parserFor(nested(65), {"x"});
  EXPECT_EQ(tooDeep.errorString(), HVFunctionParser::tooDeepMessage);

  // The refused program is never run past its stack.
  EXPECT_EQ(tooDeep.resultForVariableValues(&x), 0.0);

  // The stack limit is the folded program's: constant sums nested far past
  // 64 levels fold to one step, inside a product with a variable too.
  auto constants = [&](int levels) { return repeat("1+(", levels - 1) + "1" + repeat(")", levels - 1); };
  for (const int levels : {65, 100, 255}) {
    HVFunctionParser sum = parserFor(constants(levels), {"x"});
    EXPECT_FALSE(sum.errorString()) << levels;
    // Everything folds into one constant: 65 levels print as "65.0000.".
    EXPECT_EQ(sum.commandString(), NumberText::fixed(levels, 4) + ".");
    EXPECT_EQ(sum.stackDepth(), 1);
    HVFunctionParser product = parserFor("x*(" + constants(levels) + ")", {"x"});
    EXPECT_FALSE(product.errorString()) << levels;
    // One entry for x and one for the folded sum, however deep the constants were nested.
    EXPECT_EQ(product.stackDepth(), 2);
    EXPECT_EQ(product.resultForVariableValues(&x), levels * x);
  }

  // Several hundred levels of parentheses and functions parse (nearly 1000
  // without steps).
  for (const std::string& formula : {repeat("(", 999) + "x" + repeat(")", 999), repeat("sin ", 300) + "x",
                                     repeat("abs(", 500) + "x" + repeat(")", 500)}) {
    HVFunctionParser p = parserFor(formula, {"x"});
    EXPECT_FALSE(p.errorString()) << formula.substr(0, 20);
    EXPECT_TRUE(std::isfinite(p.resultForVariableValues(&x)));
  }

  // Only nesting no person writes is refused, and it never exhausts the
  // parser's own recursion.
  for (const std::string& formula : {repeat("(", 100000), repeat("-(", 50000) + "1", repeat("sin ", 5000) + "x",
                                     repeat("(", 1000) + "x" + repeat(")", 1000)}) {
    HVFunctionParser p = parserFor(formula, {"x"});
    // Parentheses pass at 999 levels in the loop above and are refused at 1000 here. The message
    // is the same one as for a program that needs too much stack.
    EXPECT_EQ(p.errorString(), HVFunctionParser::tooDeepMessage) << formula.substr(0, 20);
    // Whatever was compiled before the refusal still evaluates safely.
    p.resultForVariableValues(&x);
  }
}

// addToken appends single steps without a formula, so it has to check each step against the stack
// itself. A refused step leaves the program as it was.
TEST(FunctionParser, ProgramsBuiltByHandStayWithinTheirStack) {
  HVFunctionParser p;
  EXPECT_FALSE(p.addToken(HVFunctionParser::Add));        // no operands
  EXPECT_FALSE(p.addToken(HVFunctionParser::Neg));        // no operand
  EXPECT_FALSE(p.addToken(99));                           // no such opcode
  EXPECT_FALSE(p.addToken(HVFunctionParser::Variable, -1));
  EXPECT_EQ(p.resultForVariableValues(nullptr), 0.0);     // empty program
  EXPECT_TRUE(p.addToken(HVFunctionParser::Constant, 3));
  EXPECT_TRUE(p.addToken(HVFunctionParser::Dup));
  // Dup pushes a second 3 and Mul joins the two, so one entry, 9, remains on the stack.
  EXPECT_TRUE(p.addToken(HVFunctionParser::Mul));
  EXPECT_EQ(p.commandString(), "3.0000 dup mul.");
  EXPECT_EQ(p.resultForVariableValues(nullptr), 9.0);
  // The 9 takes one of the 64 places, so the constants 1 to 63 fill the rest.
  for (int i = 1; i < HVFunctionParser::maxStackDepth; ++i) EXPECT_TRUE(p.addToken(HVFunctionParser::Constant, i));
  EXPECT_FALSE(p.addToken(HVFunctionParser::Constant, 0));  // the 65th entry
  // The result is the top entry, the last constant pushed.
  EXPECT_EQ(p.resultForVariableValues(nullptr), 63.0);
  while (p.stepCount() < HVFunctionParser::maxSteps) ASSERT_TRUE(p.addToken(HVFunctionParser::Nop));
  // Nop needs no stack, so the limit on steps is what refuses this one.
  EXPECT_FALSE(p.addToken(HVFunctionParser::Nop));
  EXPECT_EQ(p.resultForVariableValues(nullptr), 63.0);

  // A variable pushed by hand beyond the names is never read.
  HVFunctionParser q;
  q.setVariableNames({"x"});
  // A negative index is refused when added, but one that is too high is accepted and checked
  // against the names when the program runs, which then gives 0.
  EXPECT_TRUE(q.addToken(HVFunctionParser::Variable, 5));
  const double x = 1;
  EXPECT_EQ(q.resultForVariableValues(&x), 0.0);
}

TEST(FunctionParser, NamesShortenedAfterTheParseAreNotReadPastTheValues) {
  HVFunctionParser p = parserFor("x + y", {"x", "y"});
  // The compiled program still refers to y at index 1, while callers now pass one value.
  // Evaluation has to compare with the current names, or it would read behind x.
  p.setVariableNames({"x"});
  const double x = 1;
  EXPECT_EQ(p.resultForVariableValues(&x), 0.0);
}

TEST(FunctionParser, RandomNumbersRepeatWithTheSeed) {
  HVFunctionParser p = parserFor("rnd(5)");
  p.setSeed(1234);
  const double first = p.resultForVariableValues(nullptr);
  p.setSeed(1234);
  EXPECT_EQ(p.resultForVariableValues(nullptr), first);
  uint32_t state = 1234;
  // A draw is the argument times the next HVFRandom number, so running the same generator from the
  // same seed predicts it.
  EXPECT_EQ(first, 5 * HVFRandom(&state));
  // seed returns the state as it stands after the draw, not the value that was set. That is why
  // the second result below differs from the first.
  EXPECT_EQ(p.seed(), state);
  const double second = p.resultForVariableValues(nullptr);
  EXPECT_NE(second, first);
  EXPECT_GE(second, 0.0);
  EXPECT_LT(second, 5.0);
}

TEST(FunctionParser, CopiesParseTheSameFormula) {
  int owner = 0;
  HVFunctionParser p = parserFor("x*2+y", {"x", "y"});
  p.setDelegate(&owner);
  HVFunctionParser copy(p);
  // The copy takes over the delegate pointer itself, so both parsers refer to the same object.
  EXPECT_EQ(copy.delegate(), &owner);
  EXPECT_EQ(copy.variableNames(), p.variableNames());
  EXPECT_EQ(copy.functionString(), p.functionString());
  EXPECT_EQ(copy.commandString(), "x 2.0000 mul y add.");
  const double v[2] = {4, 1};
  // The copy evaluates on its own: 4*2 + 1 is 9.
  EXPECT_EQ(copy.resultForVariableValues(v), 9);

  // Without a formula, parsing changes nothing and succeeds.
  HVFunctionParser empty;
  // Having no formula is not an error, unlike the empty formula "", which fails with "Value
  // expected".
  EXPECT_TRUE(empty.parse());
  EXPECT_FALSE(empty.functionString());
}
