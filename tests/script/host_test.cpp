// The host interface: declarations, callbacks, objects as handles, errors in both directions,
// and instances running side by side.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "platform/exception.h"
#include "script/runtime.h"
#include "script/script.h"
#include "script/string_list.h"

namespace qv::script {
namespace {

struct Host {
    Script s;
    std::string out;
    std::vector<std::string> calls;
    Host() {
        s.SetOutput([this](const std::string& t) { out += t; });
    }
    void Run(const std::string& src) {
        s.SetSource(src);
        ASSERT_TRUE(s.Compile()) << s.ErrorMsg() << " at " << s.ErrorPos();
        s.Execute();
    }
};

TEST(Host, ConstantsVariablesAndEnumerations) {
    Host h;
    h.s.AddConst("LIMITE", "Integer", Value::Int(10));
    h.s.AddVariable("Total", "Double", Value::Float(1));
    h.s.AddVariable("Nome", "string", Value::Str("x"));
    h.s.AddEnum("TFieldType", "ftUnknown, ftString,ftInteger");
    h.Run(
        "var t: TFieldType; begin t := ftInteger; Total := Total + LIMITE / 4; Nome := Nome + 'y'; "
        "WriteLn(Ord(t), Ord(ftString)); end.");
    EXPECT_EQ(h.out, "21\n");
    EXPECT_DOUBLE_EQ(h.s.Variable("Total").AsFloat(), 3.5);
    EXPECT_EQ(h.s.Variable("nome").AsString(), "xy");

    h.s.SetSource("begin ftString := 3; end.");
    EXPECT_FALSE(h.s.Compile());
    EXPECT_EQ(h.s.ErrorPos(), "1:7");
    h.s.SetSource("begin LIMITE := 3; end.");
    EXPECT_FALSE(h.s.Compile());
}

TEST(Host, DeclarationsWithOpenArrayParametersKeepTheirTypes) {
    // the heading makes the type `array of string` itself: it must live as long as the routine
    Host h;
    h.s.AddMethod("function Juntar(const Partes: array of string; const Sep: string): string",
                  [](ObjectHandle, const std::string&, const std::string&, std::vector<Value>& p) {
                      std::string r;
                      if (p[0].kind() == VK::Arr)
                          for (const Value& v : p[0].a()->items)
                              r += (r.empty() ? "" : p[1].AsString()) + v.AsString();
                      return Value::Str(r);
                  });
    h.Run("begin WriteLn(Juntar(['a', 'b', 'c'], '-')); end.");
    EXPECT_EQ(h.out, "a-b-c\n");
}

TEST(Host, RoutinesReceiveNameAndArgumentsAndFirstDeclarationWins) {
    Host h;
    std::vector<Value> seen;
    h.s.AddMethod("function Somar(A: Integer; const B: Double; var C: string): Double",
                  [&](ObjectHandle inst, const std::string& cls, const std::string& name,
                      std::vector<Value>& p) {
                      EXPECT_EQ(inst, 0u);
                      EXPECT_EQ(cls, "");
                      h.calls.push_back(name);
                      seen = p;
                      p[2] = Value::Str("changed");  // not copied back into the script
                      return Value::Curr(p[0].AsFloat() + p[1].AsFloat());
                  });
    h.s.AddMethod("function somar(A: Integer): Integer",
                  [](ObjectHandle, const std::string&, const std::string&, std::vector<Value>&) {
                      return Value::Int(-1);
                  });
    h.Run("var c: string; begin c := 'orig'; WriteLn(Somar(2, 0.5, c), ' ', c); end.");
    EXPECT_EQ(h.out, " 2.5000000000000000E+000 orig\n");
    ASSERT_EQ(h.calls.size(), 1u);
    EXPECT_EQ(h.calls[0], "Somar");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind(), VK::Int);
    EXPECT_EQ(seen[1].kind(), VK::Float);
    EXPECT_EQ(seen[2].AsString(), "orig");

    h.s.SetSource("begin Somar(1); end.");
    EXPECT_FALSE(h.s.Compile());
    EXPECT_NE(h.s.ErrorMsg().find("Número de parâmetros"), std::string::npos);
}

// A small host object model: objects live in a map keyed by handle.
struct People {
    std::map<ObjectHandle, std::string> names;
    std::vector<ObjectHandle> released;
    ObjectHandle next = 100;
    void Declare(Script& s) {
        HostClass& c = s.AddClass("TPessoa", "TObject");
        c.AddProperty(
            "Nome", "string",
            [this](ObjectHandle o, const std::string& cls, const std::string& prop) {
                EXPECT_EQ(cls, "TPessoa");
                EXPECT_EQ(prop, "Nome");
                return Value::Str(names.at(o));
            },
            [this](ObjectHandle o, const std::string&, const std::string&, const Value& v) {
                names.at(o) = v.AsString();
            });
        c.AddMethod(
            "constructor Create(const Nome: string)",
            [this](ObjectHandle o, const std::string&, const std::string&, std::vector<Value>& p) {
                EXPECT_EQ(o, 0u);
                names[++next] = p[0].AsString();
                return Value::Int(static_cast<int64_t>(next));
            });
        c.AddMethod("function Saudar(const Texto: string): string",
                    [this](ObjectHandle o, const std::string&, const std::string& m,
                           std::vector<Value>& p) {
                        return Value::Str(p[0].AsString() + ", " + names.at(o) + " (" + m + ")");
                    });
        s.AddMethod(
            "function BuscarPessoa(const Nome: string): TPessoa",
            [this](ObjectHandle, const std::string&, const std::string&, std::vector<Value>& p) {
                names[++next] = p[0].AsString();
                return Value::Int(static_cast<int64_t>(next));
            });
        s.AddMethod(
            "function NomeDe(P: TPessoa): string",
            [this](ObjectHandle, const std::string&, const std::string&, std::vector<Value>& p) {
                return Value::Str(names.at(p[0].AsHandle()));
            });
        s.SetObjectReleaser([this](ObjectHandle o, const std::string& cls) {
            EXPECT_EQ(cls, "TPessoa");
            released.push_back(o);
        });
    }
};

TEST(Host, ClassesPropertiesMethodsConstructorsAndRelease) {
    Host h;
    People people;
    people.Declare(h.s);
    people.names[7] = "Empresa";
    h.s.AddObject("Matriz", 7, "TPessoa");
    h.Run(
        "var P, Q, R: TPessoa; begin P := TPessoa.Create('Ana'); P.Nome := P.Nome + ' Lima'; "
        "WriteLn(P.Saudar('Oi')); Q := BuscarPessoa('Bia'); WriteLn(NomeDe(Q), ' ', "
        "NomeDe(Matriz), ' ', "
        "Q is TPessoa, ' ', Matriz.Nome); R := TPessoa.Create('Caio'); P.Free; end.");
    EXPECT_EQ(h.out, "Oi, Ana Lima (Saudar)\nBia Empresa TRUE Empresa\n");
    // P freed by the script, Q (handed over by a routine) and R forgotten: all released once;
    // the named object belongs to the host and is not
    std::vector<ObjectHandle> expected{101, 102, 103};
    std::sort(people.released.begin(), people.released.end());
    EXPECT_EQ(people.released, expected);
}

TEST(Host, HostErrorsTravelThroughScriptsUnchanged) {
    Host h;
    h.s.AddMethod(
        "procedure Gravar(const Texto: string)",
        [](ObjectHandle, const std::string&, const std::string&, std::vector<Value>& p) -> Value {
            throw EDatabaseError("falha ao gravar " + p[0].AsString());
        });
    h.Run(
        "begin try Gravar('a'); except on E: EDatabaseError do WriteLn(E.ClassName, ': ', "
        "E.Message); end; "
        "try Gravar('b'); except on E: EConvertError do WriteLn('wrong'); on E: Exception do "
        "WriteLn('any ', "
        "E.Message); end; end.");
    EXPECT_EQ(h.out, "EDatabaseError: falha ao gravar a\nany falha ao gravar b\n");

    // unhandled or re-raised: the host gets its own exception back, same class and message
    for (const char* src :
         {"begin Gravar('c'); end.",
          "begin try Gravar('c'); except on E: Exception do begin WriteLn('log'); raise; end; end; "
          "end.",
          "begin try Gravar('c'); except on E: Exception do raise E; end; end."}) {
        Host g;
        g.s.AddMethod("procedure Gravar(const Texto: string)",
                      [](ObjectHandle, const std::string&, const std::string&,
                         std::vector<Value>& p) -> Value {
                          throw EDatabaseError("falha ao gravar " + p[0].AsString());
                      });
        g.s.SetSource(src);
        ASSERT_TRUE(g.s.Compile());
        try {
            g.s.Execute();
            ADD_FAILURE() << "no exception for " << src;
        } catch (const EDatabaseError& e) { EXPECT_STREQ(e.what(), "falha ao gravar c"); }
    }
}

TEST(Host, ScriptErrorsReachTheHostAsExceptions) {
    Host h;
    h.s.SetSource("begin\n  raise EConvertError.Create('valor ruim');\nend.");
    ASSERT_TRUE(h.s.Compile());
    try {
        h.s.Execute();
        FAIL();
    } catch (const qv::Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EConvertError");
        EXPECT_STREQ(e.what(), "valor ruim");
        EXPECT_EQ(h.s.ErrorPos(), "2:3");
    }
}

TEST(Host, LibraryStringListsCrossTheBoundary) {
    Host h;
    h.s.AddMethod("function Quebrar(const Texto: string): TStringList",
                  [](ObjectHandle, const std::string&, const std::string&, std::vector<Value>& p) {
                      auto* l = new TStringList;
                      l->strictDelimiter = true;
                      l->SetDelimitedText(p[0].AsString(), U';', U'"');
                      return Value::Int(static_cast<int64_t>(
                          reinterpret_cast<uintptr_t>(static_cast<NativeObject*>(l))));
                  });
    h.s.AddMethod(
        "function Contar(Lista: TStrings): Integer",
        [](ObjectHandle, const std::string&, const std::string&, std::vector<Value>& p) {
            auto* l = dynamic_cast<TStringList*>(reinterpret_cast<NativeObject*>(p[0].AsHandle()));
            return Value::Int(l ? l->Count() : -1);
        });
    // the list a routine returns belongs to the script: freed by it or at the end of the run
    h.Run(
        "var A, B: TStringList; begin A := Quebrar('x;y;z'); B := Quebrar('1;2'); WriteLn(A[1], "
        "Contar(A), "
        "Contar(B)); A.Free; end.");
    EXPECT_EQ(h.out, "y32\n");
}

TEST(Host, InstancesRunInParallelThreads) {
    const char* src =
        "var L: TStringList; i: Integer; s: string; begin L := TStringList.Create; "
        "for i := 1 to 2000 do L.Add(IntToStr((i * 7919) mod 1000)); L.Sort; s := ''; "
        "for i := 0 to 9 do s := s + L[i] + ','; Total := Length(s) + L.Count; "
        "try raise Exception.Create('t'); except on E: Exception do s := E.Message; end; end.";
    auto runOnce = [&] {
        Script s;
        s.AddVariable("Total", "Integer", Value::Int(0));
        s.SetSource(src);
        if (!s.Compile()) return int64_t{-1};
        s.Execute();
        return s.Variable("Total").AsInt();
    };
    const int64_t expected = runOnce();
    ASSERT_GT(expected, 2000);
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int k = 0; k < 5; ++k)
                if (runOnce() == expected) ++ok;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 20);
}

TEST(Host, UnitConstantsAreSharedSafelyByParallelRuns) {
    // The standard library's constants belong to every instance at once: copying, joining,
    // changing a copy and dropping them must leave them intact for the other threads.
    const char* src =
        "var t, u: string; i: Integer; begin for i := 1 to 300 do begin t := sLineBreak; "
        "u := t + sLineBreak + 'x'; t := t + 'y'; t[1] := 'z'; end; "
        "Total := Length(t) + Length(u) + Length(sLineBreak) + Round(PI); end.";
    auto runOnce = [&] {
        Script s;
        s.AddVariable("Total", "Integer", Value::Int(0));
        s.SetSource(src);
        if (!s.Compile()) return int64_t{-1};
        s.Execute();
        return s.Variable("Total").AsInt();
    };
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int k = 0; k < 20; ++k)
                if (runOnce() == 3 + 5 + 2 + 3) ++ok;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 80);
}

}  // namespace
}  // namespace qv::script
