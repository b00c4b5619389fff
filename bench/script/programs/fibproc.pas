type
  TFib = function(n: Integer): Integer;
var
  F: TFib;
function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := F(n - 1) + F(n - 2);
end;
begin
  F := Fib;
  WriteLn(F(30));
end.
