program Records;
uses SysUtils;
type
  TPonto = record
    X, Y: Integer;
  end;
  TPessoa = record
    Nome: string;
    Idade: Byte;
    Pos: TPonto;
    Notas: array[1..3] of Double;
  end;
  TLista = array of TPessoa;

function Soma(A, B: TPonto): TPonto;
begin
  Result.X := A.X + B.X;
  Result.Y := A.Y + B.Y;
end;

procedure Mover(var P: TPonto; D: Integer);
begin
  P.X := P.X + D;
end;

procedure Tentar(P: TPonto);
begin
  P.X := 999;
  WriteLn('dentro ', P.X);
end;

var
  A, B, C: TPonto;
  P, Q: TPessoa;
  L: TLista;
  V: array[1..2] of TPonto;
  I: Integer;
begin
  A.X := 1; A.Y := 2;
  B := A;
  B.X := 10;
  WriteLn(A.X, ' ', A.Y, ' ', B.X, ' ', B.Y);
  C := Soma(A, B);
  WriteLn(C.X, ' ', C.Y);
  Mover(C, 5);
  WriteLn(C.X);
  Tentar(C);
  WriteLn(C.X);
  P.Nome := 'Ana';
  P.Idade := 300;
  P.Pos.X := 7;
  P.Notas[2] := 8.5;
  Q := P;
  Q.Pos.X := 8;
  Q.Notas[2] := 1;
  Q.Nome := Q.Nome + ' Maria';
  WriteLn(P.Nome, ' ', P.Idade, ' ', P.Pos.X, ' ', FormatFloat('0.0', P.Notas[2]));
  WriteLn(Q.Nome, ' ', Q.Pos.X, ' ', FormatFloat('0.0', Q.Notas[2]));
  SetLength(L, 3);
  for I := 0 to High(L) do
  begin
    L[I].Nome := 'P' + IntToStr(I);
    L[I].Pos.Y := I * 2;
  end;
  P := L[1];
  L[1].Nome := 'mudou';
  WriteLn(P.Nome, ' ', L[1].Nome, ' ', L[2].Pos.Y);
  V[1] := A;
  V[2].X := 4;
  A.X := 100;
  WriteLn(V[1].X, ' ', V[2].X);
  with P do
  begin
    Nome := 'Com';
    Pos.X := 42;
  end;
  with L[0], Pos do
    Y := 77;
  WriteLn(P.Nome, ' ', P.Pos.X, ' ', L[0].Pos.Y);
end.
