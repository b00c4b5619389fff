program Enums;
uses SysUtils;
type
  TCor = (Vermelho, Verde, azulClaro);
  TFaixa = Verde..azulClaro;
var
  C: TCor;
  F: TFaixa;
  A: array[1..2] of TCor;
begin
  C := Verde;
  WriteLn(C);
  WriteLn('[', C:12, '][', azulClaro:-12, ']');
  for C := Low(TCor) to High(TCor) do
    Write(C, ' ', Ord(C), '; ');
  WriteLn;
  F := azulClaro;
  WriteLn(F);
  A[1] := Vermelho; A[2] := Succ(Vermelho);
  WriteLn(A[1], ' ', A[2], ' ', Pred(azulClaro));
end.
