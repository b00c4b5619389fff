program Leitura(input, output);
var
  Nome: string;
  A, B: Integer;
  X: Double;
  C: Char;
begin
  ReadLn(Nome);
  WriteLn('nome: [', Nome, ']');
  ReadLn(A, B);
  WriteLn('soma: ', A + B);
  ReadLn(X);
  WriteLn('x: ', X:0:2);
  ReadLn(C, Nome);
  WriteLn('c: [', C, '] resto: [', Nome, ']');
  ReadLn;
  ReadLn(Nome);
  WriteLn('depois de pular: [', Nome, ']');
  ReadLn(Nome);
  WriteLn('sem entrada: [', Nome, ']');
end.
