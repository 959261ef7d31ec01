/*
 * Compiles a formula into a postfix program and runs it on a small stack for given variable
 * values. Parsing descends from expression through term, factor and signedValue to value, and each
 * level emits its operands before their operator. The program is then folded, and only the folded
 * form is measured against the evaluation stack. append and recount keep the depth, the peak and
 * the highest variable index in line with the steps, and evaluation relies on these instead of
 * checking as it goes. Variables are stored as indices, so their names have to be set before the
 * formula is parsed.
 */
#include "engine/numerics/HVFunctionParser.h"

#include "engine/core/ValueText.h"
#include "platform/NumberText.h"
#include "kit/HVMaths.h"
#include "kit/HVRandom.h"

#include <cmath>

namespace {

using P = HVFunctionParser;

// Degrees to radians with the factor formulas have always used
// (3.1415926535 / 180, not the exact pi / 180).
constexpr double kDegree = 0.017453292519444445;

// Both tests are range checks, so the enum must keep the binary opcodes together from Add to Max
// and the unary ones from Neg to Saw.
bool isBinary(int t) { return t >= P::Add && t <= P::Max; }
bool isUnary(int t) { return t >= P::Neg && t <= P::Saw; }

inline double binaryOp(int t, double a, double b) {
  switch (t) {
    case P::Add: return a + b;
    case P::Sub: return a - b;
    case P::Mul: return a * b;
    case P::Mod: return HVFMod(a, b);
    case P::Div: return a / b;
    case P::Pow: return std::pow(a, b);
    case P::Min: return HVFMin(a, b);
    case P::Max: return HVFMax(a, b);
    default: return a;
  }
}

// A triangle wave of period 1, 0 at whole numbers and 1 halfway. fmod keeps the sign of x, hence
// the correction: -0.25 becomes 0.75, is mirrored to 0.25 and gives 0.5.
inline double saw(double x) {
  double f = std::fmod(x, 1.0);
  if (f < 0.0) f += 1.0;
  if (f > 0.5) f = 1.0 - f;
  return 2.0 * f;
}

// Rnd draws from the seed; everything else is a pure function of x.
inline double unaryOp(int t, double x, uint32_t* seed) {
  switch (t) {
    case P::Neg: return -x;
    case P::Sqrt: return std::sqrt(x);
    case P::Sqr: return x * x;
    case P::Sin: return std::sin(x * kDegree);
    case P::Cos: return std::cos(x * kDegree);
    case P::Tan: return std::tan(x * kDegree);
    // The inverse functions answer in degrees, by the same factor that sin, cos and tan use.
    case P::Asin: return std::asin(x) / kDegree;
    case P::Acos: return std::acos(x) / kDegree;
    case P::Atan: return std::atan(x) / kDegree;
    case P::Exp: return std::exp(x);
    case P::Log: return std::log(x);
    case P::Sgn: return HVFSgn(x);
    case P::Abs: return std::fabs(x);
    case P::Rect: return x >= -0.5 && x <= 0.5 ? 1.0 : 0.0;
    case P::Plus: return x >= 0.0 ? x : 0.0;
    case P::Floor: return std::floor(x);
    case P::Ceil: return std::ceil(x);
    case P::Rnd: return x * HVFRandom(seed);
    case P::Saw: return saw(x);
    default: return x;
  }
}

struct Function {
  const char* name;
  int opcode;
};
// Looked up in this order, before the variables.
constexpr Function kOneArgument[] = {
    {"floor", P::Floor}, {"acos", P::Acos}, {"asin", P::Asin}, {"atan", P::Atan}, {"ceil", P::Ceil},
    {"plus", P::Plus},   {"rect", P::Rect}, {"sqrt", P::Sqrt}, {"abs", P::Abs},   {"cos", P::Cos},
    {"exp", P::Exp},     {"log", P::Log},   {"rnd", P::Rnd},   {"sgn", P::Sgn},   {"sin", P::Sin},
    {"saw", P::Saw},     {"sqr", P::Sqr},   {"tan", P::Tan}};
constexpr Function kTwoArguments[] = {{"min", P::Min}, {"max", P::Max}};

// Indexed by opcode, so the order has to follow the enum. commandString writes constants and
// variables itself and does not look them up here.
const char* const kNames[P::OpcodeCount] = {
    "nop", "dup", "", "", "add", "sub", "mul", "mod", "div", "pow", "min", "max", "neg", "sqrt", "sqr", "sin",
    "cos", "tan", "asin", "acos", "atan", "exp", "log", "sgn", "abs", "rect", "plus", "floor", "ceil", "rnd", "saw"};

// Operands a step takes from the stack and entries it leaves there.
void stackEffect(int t, int& takes, int& leaves) {
  // append and recount both take their depths from here. A new opcode that is not one in, one out
  // needs its own case, or the evaluation stack could be overrun.
  if (t == P::Nop) takes = 0, leaves = 0;
  else if (t == P::Constant || t == P::Variable) takes = 0, leaves = 1;
  else if (t == P::Dup) takes = 1, leaves = 2;
  else if (isBinary(t)) takes = 2, leaves = 1;
  else takes = 1, leaves = 1;
}

bool isIdentifierChar(unsigned char c) {
  // Bytes of multi-byte UTF-8 characters count as letters.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

}  // namespace

// Reads the formula item by item, skipping white space before each; a scan
// that finds nothing leaves the position where it was.
struct HVFunctionParser::Scanner {
  std::string_view text;
  size_t pos = 0;

  size_t skipped() const {
    size_t p = pos;
    while (p < text.size() && valuetext::isWhiteSpace(text[p])) ++p;
    return p;
  }
  bool scanString(char c) {
    size_t p = skipped();
    if (p < text.size() && text[p] == c) {
      pos = p + 1;
      return true;
    }
    return false;
  }
  bool scanNumber(double& v) { return valuetext::scanDouble(text, pos, v); }
  bool scanIdentifier(std::string_view& word) {
    size_t p = skipped(), e = p;
    while (e < text.size() && isIdentifierChar(static_cast<unsigned char>(text[e]))) ++e;
    if (e == p) return false;
    word = text.substr(p, e - p);
    pos = e;
    return true;
  }
  bool atEnd() const { return skipped() == text.size(); }
  // Counts characters, not bytes, for the error location: UTF-8 continuation bytes (binary
  // 10xxxxxx) are left out, so the position after "ä+" is 2 although three bytes were read.
  int characterPosition() const {
    int n = 0;
    for (size_t i = 0; i < pos && i < text.size(); ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
  }
};

HVFunctionParser::HVFunctionParser() { HVInitSeed(&seed_); }

// The program is compiled anew from the text, not copied, so replacements made in the other parser
// are not carried over. The names have to be in place before that, since parsing resolves
// identifiers against them.
HVFunctionParser::HVFunctionParser(const HVFunctionParser& other) : HVFunctionParser() {
  delegate_ = other.delegate_;
  variables_ = other.variables_;
  if (other.functionString_) setFunctionString(*other.functionString_);
}

bool HVFunctionParser::setFunctionString(std::string_view text) {
  functionString_ = std::string(text);
  return parse();
}

void HVFunctionParser::setErrorString(std::optional<std::string> message, const Scanner& scanner) {
  errorString_ = std::move(message);
  errorLocation_ = scanner.characterPosition();
}

// No folding follows a token added by hand, so the real stack limit applies at once.
bool HVFunctionParser::addToken(int t, double v) { return append(t, v, maxStackDepth); }

// Adds one step, or refuses it and changes nothing, since all tests come before the first write.
// An Add at depth 1 is refused because it takes two operands; at depth 2 it leaves depth 1 and the
// peak stays 2.
bool HVFunctionParser::append(int t, double v, int depthLimit) {
  if (t < 0 || t >= OpcodeCount || stackCnt_ >= maxSteps) return false;
  // The value is later cast to int as an index, so only whole numbers from 0 to 1e9 pass. The
  // negated form refuses NaN as well.
  if (t == Variable && !(v >= 0.0 && v <= 1e9 && v == std::floor(v))) return false;
  int takes, leaves;
  stackEffect(t, takes, leaves);
  if (depth_ < takes || depth_ - takes + leaves > depthLimit) return false;
  depth_ += leaves - takes;
  if (depth_ > peak_) peak_ = depth_;
  if (t == Variable && static_cast<int>(v) > maxVariable_) maxVariable_ = static_cast<int>(v);
  stack_[static_cast<size_t>(stackCnt_++)] = Step{t, v};
  return true;
}

// While parsing, the stack limit waits for the folded program: a long sum of
// constants needs many entries before folding and one after. Only the step
// count bounds the depth here.
bool HVFunctionParser::emitToken(Scanner& s, int t, double v) {
  if (append(t, v, maxSteps)) return true;
  setErrorString(tooLongMessage, s);
  return false;
}

bool HVFunctionParser::parse() {
  if (!functionString_) return true;
  stackCnt_ = 0;
  recount();
  // The scanner and the words it hands out are views into functionString_, which must not change
  // while parsing.
  Scanner s{*functionString_, 0};
  setErrorString(std::nullopt, s);
  // A parse given up at the nesting limit leaves the counter raised, so it has to start afresh.
  nesting_ = 0;
  if (!expression(s)) return false;
  // expression stops at the first item it cannot use. In "2 3" it reads the 2, and the 3 left over
  // is the syntax error.
  if (!s.atEnd()) {
    setErrorString("Syntax error", s);
    return false;
  }
  optimize();
  if (peak_ > maxStackDepth) {
    setErrorString(tooDeepMessage, s);
    return false;
  }
  return true;
}

// Operators are emitted as soon as their right operand is read, which groups from the left:
// "8-3-2" becomes 8 3 sub 2 sub, which is 3. The nesting count bounds the recursion through
// parentheses and function arguments, and so the use of the call stack.
bool HVFunctionParser::expression(Scanner& s) {
  if (++nesting_ > maxNesting) {
    setErrorString(tooDeepMessage, s);
    return false;
  }
  bool ok = term(s);
  while (ok) {
    int op;
    if (s.scanString('+')) op = Add;
    else if (s.scanString('-')) op = Sub;
    else break;
    ok = term(s) && emitToken(s, op);
  }
  --nesting_;
  return ok;
}

// The three operators rank equally and group from the left, so "10/4*2" is 5.
bool HVFunctionParser::term(Scanner& s) {
  if (!factor(s)) return false;
  for (;;) {
    int op;
    if (s.scanString('*')) op = Mul;
    else if (s.scanString('/')) op = Div;
    else if (s.scanString('%')) op = Mod;
    else return true;
    if (!factor(s) || !emitToken(s, op)) return false;
  }
}

// Powers group from the left too: "2^3^2" is 64, not 512. The sign belongs to the operand, so
// "-2^2" is 4.
bool HVFunctionParser::factor(Scanner& s) {
  if (!signedValue(s)) return false;
  while (s.scanString('^'))
    if (!signedValue(s) || !emitToken(s, Pow)) return false;
  return true;
}

// Takes any run of signs before a value and emits at most one Neg: "--3" needs none. As factor
// calls this for exponents too, "2^-1" works without parentheses.
bool HVFunctionParser::signedValue(Scanner& s) {
  bool negative = false;
  for (;;) {
    if (s.scanString('-')) negative = !negative;
    else if (!s.scanString('+')) break;
  }
  if (!value(s)) return false;
  return !negative || emitToken(s, Neg);
}

bool HVFunctionParser::value(Scanner& s) {
  double number;
  // Numbers are tried before identifiers, because digits count as identifier characters and "2"
  // would otherwise be read as a name.
  if (s.scanNumber(number)) return emitToken(s, Constant, number);
  if (s.scanString('(')) {
    if (!expression(s)) return false;
    if (!s.scanString(')')) {
      setErrorString("')' expected", s);
      return false;
    }
    return true;
  }
  std::string_view word;
  if (!s.scanIdentifier(word)) {
    setErrorString("Value expected", s);
    return false;
  }
  for (const Function& f : kOneArgument) {
    if (word != f.name) continue;
    // The parenthesis decides how far the argument reaches: "sin(30)+60" is about 60.5, while "sin
    // 30+60" takes the sine of 90 and gives about 1.
    if (s.scanString('(')) {
      if (!expression(s)) return false;
      if (!s.scanString(')')) {
        setErrorString("')' expected", s);
        return false;
      }
    } else if (!expression(s)) {
      // Without parentheses the argument is everything that follows.
      return false;
    }
    return emitToken(s, f.opcode);
  }
  for (const Function& f : kTwoArguments) {
    if (word != f.name) continue;
    if (!s.scanString('(')) {
      setErrorString("'(' expected", s);
      return false;
    }
    if (!expression(s)) return false;
    if (!s.scanString(',')) {
      setErrorString("',' expected", s);
      return false;
    }
    if (!expression(s)) return false;
    if (!s.scanString(')')) {
      setErrorString("')' expected", s);
      return false;
    }
    return emitToken(s, f.opcode);
  }
  // Names come after the functions and before the constants. A variable called "e" therefore hides
  // the constant, while one called "sin" can never be reached.
  for (size_t i = 0; i < variables_.size(); ++i)
    if (word == variables_[i]) return emitToken(s, Variable, static_cast<double>(i));
  if (word == "pi") return emitToken(s, Constant, 2.0 * std::acos(0.0));
  if (word == "e") return emitToken(s, Constant, std::exp(1.0));
  setErrorString("Unknown identifier", s);
  return false;
}

// Measures the program from scratch. append can only raise the peak and the highest index, so both
// have to be found again after steps were removed or replaced.
void HVFunctionParser::recount() {
  depth_ = 0;
  peak_ = 0;
  maxVariable_ = -1;
  for (int i = 0; i < stackCnt_; ++i) {
    const Step& st = stack_[static_cast<size_t>(i)];
    int takes, leaves;
    stackEffect(st.t, takes, leaves);
    depth_ += leaves - takes;
    if (depth_ > peak_) peak_ = depth_;
    if (st.t == Variable && static_cast<int>(st.v) > maxVariable_) maxVariable_ = static_cast<int>(st.v);
  }
}

// One fold can make the next possible. "1+2+3" is 1 2 add 3 add; the first pass leaves 3 3 add,
// the second 6. It ends because each repeated pass has removed at least one step.
void HVFunctionParser::optimize() {
  while (optimizeStep()) {
  }
}

bool HVFunctionParser::optimizeStep() {
  // Whether the step before and the one before that were constants when
  // they were visited.
  bool prevConstant = false, prevPrevConstant = false;
  for (int i = 0; i < stackCnt_; ++i) {
    Step& st = stack_[static_cast<size_t>(i)];
    // Noted before the step is rewritten. A step that folds away counts as no constant, so its
    // neighbours wait for the next pass, when operands are adjacent again.
    const bool wasConstant = st.t == Constant;
    Step* prev = i > 0 ? &stack_[static_cast<size_t>(i - 1)] : nullptr;
    if (isBinary(st.t)) {
      if (prevConstant && prevPrevConstant) {
        Step& a = stack_[static_cast<size_t>(i - 2)];
        // The result goes into the earliest slot and the other two become Nop: 2 3 mul turns into
        // 6 nop nop.
        a.v = binaryOp(st.t, a.v, prev->v);
        prev->t = Nop;
        st.t = Nop;
      }
    } else if (isUnary(st.t)) {
      const int p = prev ? prev->t : Nop;
      // These rules hold whatever the operand is: a double negation cancels, the absolute value
      // ignores an earlier sign change, Sqr, Cos and Rect are even functions, and Plus leaves an
      // absolute value alone.
      if (st.t == Neg && p == Neg) {
        prev->t = Nop;
        st.t = Nop;
      } else if (st.t == Abs && (p == Abs || p == Neg)) {
        prev->t = Nop;
      } else if ((st.t == Sqr || st.t == Cos || st.t == Rect) && p == Abs) {
        prev->t = Nop;
      } else if (st.t == Plus && p == Abs) {
        st.t = Nop;
      } else if (prevConstant && st.t != Rnd) {
        prev->v = unaryOp(st.t, prev->v, nullptr);
        st.t = Nop;
      }
    }
    prevPrevConstant = prevConstant;
    prevConstant = wasConstant;
  }
  // Closes the gaps in place and keeps the order. The count differs exactly when a Nop was
  // dropped, which tells optimize to go round again.
  int kept = 0;
  for (int i = 0; i < stackCnt_; ++i)
    if (stack_[static_cast<size_t>(i)].t != Nop) stack_[static_cast<size_t>(kept++)] = stack_[static_cast<size_t>(i)];
  const bool changed = kept != stackCnt_;
  stackCnt_ = kept;
  recount();
  return changed;
}

// Rewrites the compiled steps only; the text and the list of names stay, so parsing the text again
// brings the variable back. Replacing x by 3 in "x*2" lets the whole program fold to 6.
void HVFunctionParser::replaceVariable(std::string_view name, double value) {
  for (size_t k = variables_.size(); k-- > 0;) {
    if (variables_[k] != name) continue;
    for (int i = 0; i < stackCnt_; ++i) {
      Step& st = stack_[static_cast<size_t>(i)];
      if (st.t == Variable && st.v == static_cast<double>(k)) st = Step{Constant, value};
    }
    break;
  }
  optimize();
}

// Asks the compiled program, not the text, so a variable that was replaced no longer counts as
// contained.
bool HVFunctionParser::containsVariable(std::string_view name) const {
  for (size_t k = variables_.size(); k-- > 0;) {
    if (variables_[k] != name) continue;
    for (int i = 0; i < stackCnt_; ++i) {
      const Step& st = stack_[static_cast<size_t>(i)];
      if (st.t == Variable && st.v == static_cast<double>(k)) return true;
    }
    return false;
  }
  return false;
}

// values needs an entry for each index up to the highest variable used. Rnd advances seed_, so
// repeated calls can differ, and one parser must not be evaluated by two threads at once.
double HVFunctionParser::resultForVariableValues(const double* values) {
  // A program deeper than the stack (one whose parse was refused) never
  // runs, so the loop needs no checks of its own; names shortened since the
  // parse would index past the caller's values.
  if (depth_ <= 0 || peak_ > maxStackDepth || maxVariable_ >= static_cast<int>(variables_.size())) return 0.0;
  double st[maxStackDepth];
  int sp = 0;  // entries in use
  const Step* step = stack_.data();
  const Step* end = step + stackCnt_;
  // One jump table over every opcode; each case is the same arithmetic the
  // folding uses.
  for (; step != end; ++step) {
    switch (step->t) {
      case Nop: break;
      case Dup: st[sp] = st[sp - 1], ++sp; break;
      case Constant: st[sp++] = step->v; break;
      case Variable: st[sp++] = values[static_cast<int>(step->v)]; break;
      // The top entry is the right operand: for 7 2 sub, sp drops from 2 to 1 and st[0] becomes 7
      // - 2 = 5.
      case Add: --sp, st[sp - 1] += st[sp]; break;
      case Sub: --sp, st[sp - 1] -= st[sp]; break;
      case Mul: --sp, st[sp - 1] *= st[sp]; break;
      case Div: --sp, st[sp - 1] /= st[sp]; break;
      case Mod: --sp, st[sp - 1] = binaryOp(Mod, st[sp - 1], st[sp]); break;
      case Pow: --sp, st[sp - 1] = binaryOp(Pow, st[sp - 1], st[sp]); break;
      case Min: --sp, st[sp - 1] = binaryOp(Min, st[sp - 1], st[sp]); break;
      case Max: --sp, st[sp - 1] = binaryOp(Max, st[sp - 1], st[sp]); break;
      case Neg: st[sp - 1] = unaryOp(Neg, st[sp - 1], nullptr); break;
      case Sqrt: st[sp - 1] = unaryOp(Sqrt, st[sp - 1], nullptr); break;
      case Sqr: st[sp - 1] = unaryOp(Sqr, st[sp - 1], nullptr); break;
      case Sin: st[sp - 1] = unaryOp(Sin, st[sp - 1], nullptr); break;
      case Cos: st[sp - 1] = unaryOp(Cos, st[sp - 1], nullptr); break;
      case Tan: st[sp - 1] = unaryOp(Tan, st[sp - 1], nullptr); break;
      case Asin: st[sp - 1] = unaryOp(Asin, st[sp - 1], nullptr); break;
      case Acos: st[sp - 1] = unaryOp(Acos, st[sp - 1], nullptr); break;
      case Atan: st[sp - 1] = unaryOp(Atan, st[sp - 1], nullptr); break;
      case Exp: st[sp - 1] = unaryOp(Exp, st[sp - 1], nullptr); break;
      case Log: st[sp - 1] = unaryOp(Log, st[sp - 1], nullptr); break;
      case Sgn: st[sp - 1] = unaryOp(Sgn, st[sp - 1], nullptr); break;
      case Abs: st[sp - 1] = unaryOp(Abs, st[sp - 1], nullptr); break;
      case Rect: st[sp - 1] = unaryOp(Rect, st[sp - 1], nullptr); break;
      case Plus: st[sp - 1] = unaryOp(Plus, st[sp - 1], nullptr); break;
      case Floor: st[sp - 1] = unaryOp(Floor, st[sp - 1], nullptr); break;
      case Ceil: st[sp - 1] = unaryOp(Ceil, st[sp - 1], nullptr); break;
      case Rnd: st[sp - 1] = unaryOp(Rnd, st[sp - 1], &seed_); break;
      case Saw: st[sp - 1] = unaryOp(Saw, st[sp - 1], nullptr); break;
    }
  }
  // depth_ was positive, so there is an entry to read. A program built from tokens may leave
  // several, and the top one is the result.
  const double r = st[sp - 1];
  // Infinities and NaN, as from 1/0 or the root of -1, come out as 0.0, so callers get a finite
  // number.
  return std::isfinite(r) ? r : 0.0;
}

// Lists the steps in the order they run, after folding: "sin(x)" reads "x sin." with the closing
// full stop. Constants show four decimals, so the listing may be less exact than the program.
std::string HVFunctionParser::commandString() const {
  std::string out;
  for (int i = 0; i < stackCnt_; ++i) {
    const Step& st = stack_[static_cast<size_t>(i)];
    if (i > 0) out += ' ';
    if (st.t == Constant) {
      out += NumberText::fixed(st.v, 4);
    } else if (st.t == Variable) {
      const size_t k = static_cast<size_t>(st.v);
      // The index can lie past the end when the names were shortened after parsing.
      out += k < variables_.size() ? variables_[k] : std::string("?");
    } else {
      out += kNames[st.t];
    }
  }
  if (stackCnt_ > 0) out += '.';
  return out;
}
