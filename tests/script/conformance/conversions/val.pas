program ProcedimentoVal;
// Val: Code is 0 when the whole text is the number, else the position of the first character
// that is not (and the variable is 0); a real takes the point whatever the format settings.
var
  N: Integer;
  B: Byte;
  I64: Int64;
  D: Double;
  Code: Integer;

procedure Inteiro(const S: string);
begin
  N := 77;
  Val(S, N, Code);
  WriteLn('[', S, '] ', N, ' ', Code);
end;

procedure Real(const S: string);
begin
  D := 77;
  Val(S, D, Code);
  WriteLn('[', S, '] ', D:0:4, ' ', Code);
end;

begin
  Inteiro('123');
  Inteiro(' 42');
  Inteiro('42 ');
  Inteiro('-7');
  Inteiro('+8');
  Inteiro('12a');
  Inteiro('');
  Inteiro(' ');
  Inteiro('-');
  Inteiro('$1F');
  Inteiro('0x10');
  Inteiro('3.5');
  Real('3.14');
  Real('3,14');
  Real(' 2.5');
  Real('2.5 ');
  Real('1e3');
  Real('-0.5');
  Real('abc');
  Real('');
  Real('.5');
  Real('5.');
  Real('1.2.3');
  Val('200', B, Code);
  WriteLn('Byte ', B, ' ', Code);
  Val('9000000000', I64, Code);
  WriteLn('Int64 ', I64, ' ', Code);
end.
