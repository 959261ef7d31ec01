#pragma once
// A one-line arithmetic formula typed by the user (a texture value, a
// displacement as a function of the pixel position) compiled into a short
// postfix program with its constant parts folded, then evaluated once per
// pixel with that pixel's variable values.
//
// Use: give the variable names, then the formula (which parses it); show
// errorString (empty means valid); replace run-wide constants with
// replaceVariable, skip variables containsVariable says are unused, and call
// resultForVariableValues per pixel (after setSeed when rnd must repeat).
//
// The program and the evaluation stack are fixed arrays, so evaluation
// allocates nothing. A formula whose program does not fit, or whose folded
// program needs more than the evaluation stack, is refused with a message
// instead of being cut short.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HVFunctionParser {
 public:
  enum Opcode : int {
    Nop, Dup, Constant, Variable, Add, Sub, Mul, Mod, Div, Pow, Min, Max,
    Neg, Sqrt, Sqr, Sin, Cos, Tan, Asin, Acos, Atan, Exp, Log, Sgn, Abs,
    Rect, Plus, Floor, Ceil, Rnd, Saw,
    OpcodeCount
  };
  struct Step {
    int t = Nop;
    double v = 0.0;
  };
  static constexpr int maxSteps = 512;
  static constexpr int maxStackDepth = 64;
  // Deeper nesting of parentheses and functions than this is refused, so
  // that the parser's own recursion can never exhaust a thread's stack;
  // no formula a person writes comes near it.
  static constexpr int maxNesting = 1000;

  HVFunctionParser();  // empty program, no formula, a fresh seed
  // Same delegate, names and formula (parsed again); a new seed of its own.
  HVFunctionParser(const HVFunctionParser& other);
  HVFunctionParser& operator=(const HVFunctionParser&) = delete;

  // The names, given before the formula; setting them does not parse again.
  void setVariableNames(std::vector<std::string> names) { variables_ = std::move(names); }
  const std::vector<std::string>& variableNames() const { return variables_; }

  // Keeps the text and parses it; answers parse().
  bool setFunctionString(std::string_view text);
  const std::optional<std::string>& functionString() const { return functionString_; }

  bool parse();
  const std::optional<std::string>& errorString() const { return errorString_; }
  int errorLocation() const { return errorLocation_; }  // in characters

  // Appends a step. Refuses (false, nothing appended) a step that would pass
  // maxSteps, that has too few operands below it, that would grow the
  // evaluation stack past maxStackDepth, or an unknown opcode.
  bool addToken(int t) { return addToken(t, 0.0); }
  bool addToken(int t, double v);

  void optimize();
  bool optimizeStep();

  // Every step pushing the variable becomes a constant, then optimize. The
  // name is looked up from the end of the names.
  void replaceVariable(std::string_view name, double value);
  bool containsVariable(std::string_view name) const;

  // Runs the program with one value per variable name, in their order; a
  // result that is not finite, and an empty program, give 0.0.
  double resultForVariableValues(const double* values);

  void setSeed(uint32_t seed) { seed_ = seed; }
  uint32_t seed() const { return seed_; }
  // Kept for the owner, never called or owned.
  void setDelegate(void* delegate) { delegate_ = delegate; }
  void* delegate() const { return delegate_; }

  // The program as text: "2.0000 x mul." for 2*x, "" when empty.
  std::string commandString() const;

  int stepCount() const { return stackCnt_; }
  const Step& step(int i) const { return stack_[static_cast<size_t>(i)]; }

  // The most stack entries the program needs while it runs.
  int stackDepth() const { return peak_; }

  // Messages beside the parse errors: the formula needs more than maxSteps
  // steps, its folded program more than maxStackDepth stack entries, or it
  // nests more than maxNesting levels.
  static constexpr const char* tooLongMessage = "Formula too long";
  static constexpr const char* tooDeepMessage = "Formula too deeply nested";

 private:
  struct Scanner;
  void setErrorString(std::optional<std::string> message, const Scanner& scanner);
  bool expression(Scanner& s);
  bool term(Scanner& s);
  bool factor(Scanner& s);
  bool signedValue(Scanner& s);
  bool value(Scanner& s);
  bool emitToken(Scanner& s, int t, double v = 0.0);
  bool append(int t, double v, int depthLimit);
  void recount();

  std::optional<std::string> functionString_;
  std::vector<std::string> variables_;
  std::optional<std::string> errorString_;
  int errorLocation_ = 0;
  std::array<Step, maxSteps> stack_{};
  int stackCnt_ = 0;
  void* delegate_ = nullptr;  // not owned
  uint32_t seed_ = 0;
  int depth_ = 0;          // stack entries after the last step
  int peak_ = 0;           // the most entries any step leaves
  int maxVariable_ = -1;   // highest variable index the program pushes
  int nesting_ = 0;        // while parsing
};
