#pragma once
// The operators and the node families of the compiled tree, listed once. Everything that
// handles operators or looks at a node's family follows these lists: the operator enum and
// the token that spells each operator, the family tag every node carries (`Expr::kind`,
// `Stmt::kind`) so the compiler recognises a node without run-time type information, and the
// names used in debug output. Adding an operator is one line here plus its evaluation
// (IntOp, FloatOp or CmpOp in node_impl.h); the compiler's typing rules pick it up by class.
#include <cstdint>
#include <type_traits>

namespace qv::script {

// Binary operators: name, token (lexer.h), class, precedence.
//   Arith   numbers (integer, float, currency nodes), '+' also joins strings; variants
//   IntOnly integers and variants
//   Logic   Booleans (short-circuit) or integers (bitwise); variants
//   Compare any two values that compare
// Precedence, from the loosest: Relational (= < ... and 'in', 'is'), Adding (+ - or xor),
// Multiplying (* / div mod and shl shr); the unary operators bind tighter still.
#define QV_BINARY_OPS(X)                 \
    X(Add, Plus, Arith, Adding)          \
    X(Sub, Minus, Arith, Adding)         \
    X(Mul, Star, Arith, Multiplying)     \
    X(FDiv, Slash, Arith, Multiplying)   \
    X(IDiv, KwDiv, IntOnly, Multiplying) \
    X(Mod, KwMod, IntOnly, Multiplying)  \
    X(Shl, KwShl, IntOnly, Multiplying)  \
    X(Shr, KwShr, IntOnly, Multiplying)  \
    X(And, KwAnd, Logic, Multiplying)    \
    X(Or, KwOr, Logic, Adding)           \
    X(Xor, KwXor, Logic, Adding)         \
    X(Eq, Eq, Compare, Relational)       \
    X(Ne, Ne, Compare, Relational)       \
    X(Lt, Lt, Compare, Relational)       \
    X(Le, Le, Compare, Relational)       \
    X(Gt, Gt, Compare, Relational)       \
    X(Ge, Ge, Compare, Relational)

enum class Op : uint8_t {
#define QV_OP_ENUM(name, tok, cls, prec) name,
    QV_BINARY_OPS(QV_OP_ENUM)
#undef QV_OP_ENUM
};

enum class OpClass : uint8_t { Arith, IntOnly, Logic, Compare };
enum class Prec : uint8_t { Relational, Adding, Multiplying };

constexpr OpClass ClassOf(Op op) {
    switch (op) {
#define QV_OP_CLASS(name, tok, cls, prec) \
    case Op::name: return OpClass::cls;
        QV_BINARY_OPS(QV_OP_CLASS)
#undef QV_OP_CLASS
    }
    return OpClass::Compare;
}

constexpr Prec PrecOf(Op op) {
    switch (op) {
#define QV_OP_PREC(name, tok, cls, prec) \
    case Op::name: return Prec::prec;
        QV_BINARY_OPS(QV_OP_PREC)
#undef QV_OP_PREC
    }
    return Prec::Relational;
}

// Calls f(std::integral_constant<Op, op>) with the run-time operator made a compile-time one,
// so a node template can be instantiated for it.
template <class F>
decltype(auto) WithOp(Op op, F&& f) {
    switch (op) {
#define QV_OP_CASE(name, tok, cls, prec) \
    case Op::name: return f(std::integral_constant<Op, Op::name>{});
        QV_BINARY_OPS(QV_OP_CASE)
#undef QV_OP_CASE
    }
    return f(std::integral_constant<Op, Op::Eq>{});
}

// Expression node families. A family is one node class, or one class template instantiated
// per operator (the operator is then the node's `op`).
#define QV_EXPR_NODES(X)                                                                     \
    /* leaves */                                                                             \
    X(Const) /* a value known at compile time */                                             \
    X(Var)   /* a variable: of this frame, the globals or an enclosing routine; or by ref */ \
    /* conversions to the static type a context needs */                                     \
    X(ToInt)                                                                                 \
    X(ToFloat)                                                                               \
    X(ToCurr)                                                                                \
    X(ToBool)                                                                                \
    X(ToStr)                                                                                 \
    X(ToChar)                                                                                \
    X(ToVariant)                                                                             \
    X(ToObj)                                                                                 \
    /* operators by operand family, one instantiation per operator of QV_BINARY_OPS */       \
    X(IntBin)   /* integer arithmetic and bitwise operators */                               \
    X(FloatBin) /* float and date arithmetic */                                              \
    X(CurrBin)  /* fixed-point currency arithmetic */                                        \
    X(Concat)   /* string + string */                                                        \
    X(VarBin)   /* variant arithmetic and logic, decided on the values */                    \
    X(IntCmp)                                                                                \
    X(FloatCmp)                                                                              \
    X(BoolCmp)                                                                               \
    X(StrCmp)                                                                                \
    X(VarCmp) /* variants and objects */                                                     \
    X(And)    /* Boolean, short-circuit */                                                   \
    X(Or)                                                                                    \
    X(Xor)                                                                                   \
    X(NotBool)                                                                               \
    X(NotInt)                                                                                \
    X(NotVar)                                                                                \
    X(Neg)                                                                                   \
    /* calls, objects, arrays and strings (call_nodes.h) */                                  \
    X(RefArg) /* the address of a var or out argument */                                     \
    X(ScriptCall)                                                                            \
    X(NativeCall)                                                                            \
    X(Construct)                                                                             \
    X(PropGet)                                                                               \
    X(Index)                                                                                 \
    X(StrIndex)                                                                              \
    X(ArrayCtor)                                                                             \
    X(InSet)                                                                                 \
    X(Is)                                                                                    \
    X(As)                                                                                    \
    /* intrinsics the compiler builds itself */                                              \
    X(Inc)                                                                                   \
    X(SetLength)                                                                             \
    X(Write)                                                                                 \
    X(FreeAndNil)                                                                            \
    X(Length)                                                                                \
    X(Ord)                                                                                   \
    X(Chr)                                                                                   \
    X(HighLow)                                                                               \
    X(Assigned)                                                                              \
    /* records, typed constants and sets (record_nodes.h, set_nodes.h) */                    \
    X(Aggregate) /* an array or record value built from its items */                         \
    X(SuccPred)                                                                              \
    X(TempRecord)                                                                            \
    X(SetCtor) /* [a, b..c] */                                                               \
    X(SetOp)   /* + - * of two sets */                                                       \
    X(SetCmp)  /* = <> <= >= of two sets */                                                  \
    X(SetIn)   /* x in S */                                                                  \
    X(SetInclude)                                                                            \
    X(WriteField) /* an argument of Write or Str with its width and decimals */              \
    X(ReadLn)                                                                                \
    X(Assert)                                                                                \
    X(Val)                                                                                   \
    X(Shift32)    /* shl and shr on integers of 32 bits or fewer */                          \
    X(TextFileOp) /* AssignFile, Reset, Eof... on text files (text_file_nodes.h) */          \
    X(TextWrite)  /* Write and WriteLn to a text file */                                     \
    /* the fast path (fast_nodes.h): operand-specialised forms of the families above */      \
    X(LocalInt) /* an integer variable of this frame */                                      \
    X(LocalFloat)                                                                            \
    X(IntBinK) /* integer operator with a constant right operand */                          \
    X(IntCmpK)                                                                               \
    X(FastBin) /* arithmetic or comparison reading its operands inline */

// Statement node families.
#define QV_STMT_NODES(X)                                                               \
    X(Expr)      /* a call as a statement */                                           \
    X(Assign)    /* any value into any storage */                                      \
    X(AssignInt) /* an integer into integer storage, narrowed to the target's width */ \
    X(AssignFloat)                                                                     \
    X(Append) /* s := s + ...: appended in place */                                    \
    X(PropSet)                                                                         \
    X(StrCharSet) /* s[i] := c */                                                      \
    X(Block)                                                                           \
    X(If)                                                                              \
    X(While)                                                                           \
    X(Repeat)                                                                          \
    X(For)                                                                             \
    X(ForIn) /* for X in an array or a string */                                       \
    X(Case)                                                                            \
    X(Flow) /* break, continue */                                                      \
    X(Exit)                                                                            \
    X(TryExcept)                                                                       \
    X(TryFinally)                                                                      \
    X(Raise)                                                                           \
    X(BindRef) /* with on a record: the slot refers to the record's storage */         \
    X(Unpin)   /* the end of a with on an element of a dynamic array */                \
    X(PinScope)                                                                        \
    X(Goto)                                                                            \
    X(Labeled) /* a statement list with labels, where a goto lands */                  \
    /* the fast path (fast_nodes.h) */                                                 \
    X(FastStore) /* a store into a local variable in one step */                       \
    X(FastTest)  /* if or while calling its test's own evaluation directly */

enum class ExprKind : uint8_t {
#define QV_KIND_ENUM(name) name,
    QV_EXPR_NODES(QV_KIND_ENUM)
};
enum class StmtKind : uint8_t { QV_STMT_NODES(QV_KIND_ENUM) };
#undef QV_KIND_ENUM

const char* NameOf(ExprKind k);
const char* NameOf(StmtKind k);
const char* NameOf(Op op);

}  // namespace qv::script
