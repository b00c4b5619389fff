program SemEntrada;
var
  S: string;
  N: Integer;
begin
  S := 'antes';
  N := 7;
  WriteLn('esperando');
  ReadLn;
  ReadLn(S);
  ReadLn(N);
  WriteLn('[', S, '] ', N);
end.
