program GotoLabels;
uses SysUtils;

label 10, fim, pula;
var
  I, J, N: Integer;

function Procurar(Alvo: Integer): string;
label achou;
var
  A, B: Integer;
begin
  Result := 'não achou';
  for A := 1 to 9 do
    for B := 1 to 9 do
      if A * B = Alvo then
        goto achou;
  Exit;
achou:
  Result := IntToStr(A) + 'x' + IntToStr(B);
end;

begin
  N := 0;
10:
  N := N + 1;
  if N < 5 then goto 10;
  WriteLn('N = ', N);
  I := 0;
  while True do
  begin
    Inc(I);
    J := 0;
    repeat
      Inc(J);
      if (I = 3) and (J = 2) then goto fim;
    until J = 4;
  end;
fim:
  WriteLn('saiu com I=', I, ' J=', J);
  WriteLn(Procurar(42));
  WriteLn(Procurar(97));
  if N > 0 then
  begin
    goto pula;
    WriteLn('não deveria aparecer');
  pula:
  end;
  WriteLn('fim');
end.
