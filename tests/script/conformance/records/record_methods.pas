program RecordMethods;
uses SysUtils;
type
  TPonto = record
    X, Y: Integer;
    procedure Mover(DX, DY: Integer);
    function Soma: Integer;
    function Texto: string;
    procedure Dobrar;
  end;
  TConta = record
    Titular: string;
    Saldo: Double;
    procedure Depositar(const Valor: Double);
    function Sacar(Valor: Double): Boolean;
  end;

procedure TPonto.Mover(DX, DY: Integer);
begin
  X := X + DX;
  Self.Y := Self.Y + DY;
end;

function TPonto.Soma: Integer;
begin
  Result := X + Y;
end;

function TPonto.Texto: string;
begin
  Result := '(' + IntToStr(X) + ', ' + IntToStr(Y) + ')';
end;

procedure TPonto.Dobrar;
begin
  Mover(X, Y);
end;

procedure TConta.Depositar(const Valor: Double);
begin
  Saldo := Saldo + Valor;
end;

function TConta.Sacar(Valor: Double): Boolean;
begin
  Result := Valor <= Saldo;
  if Result then
    Saldo := Saldo - Valor;
end;

procedure Empurra(var P: TPonto);
begin
  P.Mover(100, 0);
end;

var
  P, Q: TPonto;
  L: array[1..2] of TPonto;
  C: TConta;
  I: Integer;
begin
  P.X := 1;
  P.Y := 2;
  P.Mover(3, 4);
  WriteLn(P.Texto, ' soma ', P.Soma);
  Q := P;
  Q.Dobrar;
  WriteLn('P ', P.Texto, ' Q ', Q.Texto);
  Empurra(Q);
  WriteLn('Q ', Q.Texto);
  for I := 1 to 2 do
  begin
    L[I].X := I;
    L[I].Y := I * 10;
    L[I].Mover(I, I);
  end;
  WriteLn(L[1].Texto, ' ', L[2].Texto);
  with P do
  begin
    Mover(-4, -6);
    WriteLn('with ', Texto, ' ', Soma);
  end;
  C.Titular := 'Ana';
  C.Saldo := 0;
  C.Depositar(150.5);
  WriteLn(C.Titular, ' ', C.Sacar(100):5, ' ', C.Sacar(100):5, ' ', C.Saldo:0:2);
end.
