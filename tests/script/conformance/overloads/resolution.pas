program resolution;
// Which version of an overloaded routine a call picks: by the number of arguments, the exact
// type before a widening, a widening before another kind; var parameters by their exact type;
// a routine taken as a value by the procedural type it goes to.
uses SysUtils, Classes;
type TCor = (Vermelho, Verde);
     TFn = function(X: Integer): string;
     TFs = function(const X: string): string;
function P(x: Integer): string; overload; begin Result := 'Integer' end;
function P(x: Int64): string; overload; begin Result := 'Int64' end;
function P(x: Double): string; overload; begin Result := 'Double' end;
function P(x: string): string; overload; begin Result := 'string' end;
function P(x: Char): string; overload; begin Result := 'Char' end;
function P(x: Boolean): string; overload; begin Result := 'Boolean' end;
function P(x: TCor): string; overload; begin Result := 'TCor' end;
function Q(x: Int64): string; overload; begin Result := 'Int64' end;
function Q(x: Double): string; overload; begin Result := 'Double' end;
function R(x: string): string; overload; begin Result := 'string' end;
function R(x: Double): string; overload; begin Result := 'Double' end;
function S(a: Integer; b: Integer = 0): string; overload; begin Result := 'S2' end;
function S(a: string): string; overload; begin Result := 'S1' end;
procedure V(var x: Integer); overload; begin WriteLn('var Integer') end;
procedure V(var x: Int64); overload; begin WriteLn('var Int64') end;
procedure V(var x: Double); overload; begin WriteLn('var Double') end;
function O(x: TObject): string; overload; begin Result := 'TObject' end;
function O(x: TStrings): string; overload; begin Result := 'TStrings' end;
function F(X: Integer): string; overload; begin Result := 'F int ' + IntToStr(X) end;
function F(const X: string): string; overload; begin Result := 'F str ' + X end;
var i: Integer; i64: Int64; b: Byte; dd: Double; c: Char; st: string; w: Word;
    fn: TFn; fs: TFs; L: TStringList;
begin
  i := 1; i64 := 2; b := 3; dd := 1.5; c := 'z'; st := 'abc'; w := 4;
  WriteLn(P(i), ' ', P(i64), ' ', P(b), ' ', P(w), ' ', P(dd), ' ', P(c), ' ', P(st));
  WriteLn(P(5), ' ', P(5000000000), ' ', P(2.5), ' ', P('a'), ' ', P('ab'), ' ', P(True), ' ', P(Verde));
  WriteLn(Q(i), ' ', Q(b), ' ', Q(dd), ' ', Q(7));
  WriteLn(R(c), ' ', R(i), ' ', R('q'));
  WriteLn(S(1), ' ', S(1, 2), ' ', S('x'));
  V(i); V(i64); V(dd);
  fn := F; fs := F;
  WriteLn(fn(3), ' ', fs('y'));
  fn := @F; WriteLn(fn(4));
  L := TStringList.Create;
  try
    WriteLn(O(L), ' ', O(TObject(L)));
  finally
    L.Free;
  end;
end.
