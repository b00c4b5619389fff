program ProceduralValues;
uses SysUtils;
type
  TOp = function(A, B: Integer): Integer;
  TRec = record Nome: string; F: TOp; end;
function Soma(A, B: Integer): Integer; begin Result := A + B; end;
function Sub(A, B: Integer): Integer; begin Result := A - B; end;
procedure Nada; begin WriteLn('nada'); end;
const
  Ops: array[0..1] of TOp = (Soma, Sub);
var
  R, S: TRec;
  P: procedure;
  V: array of TRec;
  I: Integer;
begin
  WriteLn(Ops[0](5, 3), ' ', Ops[1](5, 3));
  R.Nome := 'soma'; R.F := Soma;
  S := R;
  S.F := Sub;
  WriteLn(R.F(1, 2), ' ', S.F(1, 2));
  P := Nada;
  P;
  P();
  SetLength(V, 2);
  V[0] := R; V[1] := S;
  for I := 0 to 1 do WriteLn(V[I].Nome, ' ', V[I].F(10, 4));
  WriteLn(@R.F = @Soma, ' ', Assigned(P));
end.
