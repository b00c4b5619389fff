program Leitura2;
var
  A, B, C: Integer;
  S: string;
  Ch, D: Char;
  X: Double;
begin
  Read(A);
  Read(B, C);
  WriteLn('numeros: ', A, ' ', B, ' ', C);
  Read(S);
  WriteLn('resto: [', S, ']');
  Read(S);
  WriteLn('de novo: [', S, ']');
  ReadLn;
  Read(Ch, D);
  WriteLn('chars: [', Ch, '][', D, ']');
  ReadLn(S);
  WriteLn('linha: [', S, ']');
  Read(Ch);
  WriteLn('fim de linha: ', Ord(Ch));
  Read(Ch);
  WriteLn('proxima: [', Ch, ']');
  ReadLn;
  Read(X);
  ReadLn(A);
  WriteLn('x: ', X:0:2, ' a: ', A);
  Read(S);
  WriteLn('sem entrada: [', S, ']');
end.
