program Procedural;
{$APPTYPE CONSOLE}
uses SysUtils;
type
  TFuncao = function(X: Double): Double;
  TProc = procedure(const S: string);
  TBinaria = function(A, B: Integer): Integer;
  TContador = function: Integer;
  TAcao = record
    Nome: string;
    Acao: TProc;
  end;

var
  Contagem: Integer;

function Quadrado(X: Double): Double;
begin
  Result := X * X;
end;

function Cubo(X: Double): Double;
begin
  Result := X * X * X;
end;

function Soma(A, B: Integer): Integer;
begin
  Result := A + B;
end;

function Produto(A, B: Integer): Integer;
begin
  Result := A * B;
end;

function Proximo: Integer;
begin
  Inc(Contagem);
  Result := Contagem;
end;

procedure Grita(const S: string);
begin
  WriteLn(UpperCase(S));
end;

procedure Sussurra(const S: string);
begin
  WriteLn(LowerCase(S));
end;

function Integrar(F: TFuncao; A, B: Double; N: Integer): Double;
var
  I: Integer;
  H: Double;
begin
  H := (B - A) / N;
  Result := 0;
  for I := 0 to N - 1 do
    Result := Result + F(A + (I + 0.5) * H) * H;
end;

function Escolhe(N: Integer): TFuncao;
begin
  if N = 2 then
    Result := Quadrado
  else
    Result := Cubo;
end;

function Reduz(const V: array of Integer; Op: TBinaria; Inicio: Integer): Integer;
var
  I: Integer;
begin
  Result := Inicio;
  for I := Low(V) to High(V) do
    Result := Op(Result, V[I]);
end;

procedure Aplica(P: TProc; const S: string);
begin
  if Assigned(P) then
    P(S)
  else
    WriteLn('nada a fazer com ', S);
end;

var
  F, G: TFuncao;
  P: TProc;
  Ops: array[1..2] of TBinaria;
  Lista: array of TFuncao;
  Acoes: array[0..1] of TAcao;
  C: TContador;
  I, N: Integer;
begin
  F := Quadrado;
  WriteLn('Quadrado(3) = ', F(3.0):0:1);
  F := @Cubo;
  WriteLn('Cubo(2) = ', F(2):0:1);
  WriteLn('integral x^2 0..1 = ', Integrar(Quadrado, 0, 1, 1000):0:4);
  WriteLn('integral x^3 0..2 = ', Integrar(@Cubo, 0, 2, 1000):0:4);
  WriteLn('Escolhe(2)(5) = ', Escolhe(2)(5):0:1);
  G := Escolhe(3);
  WriteLn('G(3) = ', G(3):0:1);

  { nil, Assigned and comparisons }
  F := nil;
  WriteLn('Assigned(nil) = ', Assigned(F));
  WriteLn('@F = nil: ', @F = nil);
  F := Quadrado;
  G := Quadrado;
  WriteLn('Assigned = ', Assigned(F), ' F = G: ', @F = @G, ' @F <> nil: ', @F <> nil);
  G := Cubo;
  WriteLn('F = G: ', @F = @G, ' F <> G: ', @F <> @G);

  { arrays, records, open arrays }
  Ops[1] := Soma;
  Ops[2] := Produto;
  for I := 1 to 2 do
    WriteLn('Ops[', I, '](6, 7) = ', Ops[I](6, 7));
  WriteLn('Reduz soma = ', Reduz([1, 2, 3, 4], Soma, 0));
  WriteLn('Reduz produto = ', Reduz([1, 2, 3, 4], Ops[2], 1));
  SetLength(Lista, 3);
  Lista[0] := Quadrado;
  Lista[1] := Cubo;
  Lista[2] := Quadrado;
  for I := 0 to High(Lista) do
    WriteLn('Lista[', I, '](1,5) = ', Lista[I](1.5):0:3);
  Acoes[0].Nome := 'grita';
  Acoes[0].Acao := Grita;
  Acoes[1].Nome := 'sussurra';
  Acoes[1].Acao := @Sussurra;
  for I := 0 to 1 do
    Acoes[I].Acao('Olá ' + Acoes[I].Nome);
  with Acoes[0] do
    Acao('dentro do with');
  P := Grita;
  P('via variável');
  Aplica(Sussurra, 'PASSADO COMO VALOR');
  Aplica(nil, 'nil');
  P := nil;
  Aplica(P, 'variável nil');

  { a function without parameters: called where a value is expected }
  Contagem := 0;
  C := Proximo;
  N := C;
  N := N + C();
  WriteLn('contador: ', N, ' ', C + 1, ' ', Contagem);

  { calling nil raises an access violation the script can catch }
  F := nil;
  try
    WriteLn(F(1.0):0:1);
  except
    on E: EAccessViolation do WriteLn('capturado: ', E.ClassName);
  end;
  P := nil;
  try
    P('x');
  except
    on E: Exception do WriteLn('capturado: ', E.ClassName);
  end;
  WriteLn('fim');
end.
