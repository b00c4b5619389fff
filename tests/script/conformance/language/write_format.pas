program WriteFormat;
var
  R: Double;
  Reais: array[1..10] of Double;
  I: Integer;
  B: Boolean;
  C: Char;
  S: string;
  D: TDateTime;
begin
  Reais[1] := 1.5; Reais[2] := -1.5; Reais[3] := 1.005; Reais[4] := 2.675;
  Reais[5] := 0.125; Reais[6] := 1e20; Reais[7] := -0.001; Reais[8] := 0.5;
  Reais[9] := 9.99999; Reais[10] := 123456.789;
  for I := 1 to 10 do
  begin
    R := Reais[I];
    WriteLn(R, '|', R:10, '|', R:0, '|', R:30, '|', R:0:2, '|', R:12:3, '|', R:0:0, '|');
  end;
  R := 0;
  WriteLn(R, '|', R:12, '|', R:6:2, '|');
  R := 5e-324;
  WriteLn(R, '|', R:0:3);
  R := 1.7976931348623157e308;
  WriteLn(R, '|', R:12);
  D := 45000.5;
  WriteLn(D);
  I := -42;
  B := True;
  C := 'x';
  S := 'ação';
  WriteLn(I:6, '|', I:1, '|', I:-3, '|', 7:3, '|');
  WriteLn(B, '|', not B, '|', B:6, '|', (I > 0):7, '|');
  WriteLn(C:3, '|', S:6, '|', S:2, '|', 'abc':5, '|');
  Write('sem quebra', ' ');
  Write(1:4, 2.5:6:1);
  WriteLn;
  R := 1.5;
  Str(R, S);
  WriteLn('[', S, ']');
  Str(-1.5:8:2, S);
  WriteLn('[', S, ']');
  Str(I, S);
  WriteLn('[', S, ']');
  Str(I:5, S);
  WriteLn('[', S, ']');
  Str(3.14159:0:3, S);
  WriteLn('[', S, ']');
end.
