program record_self_type;
{ Record methods whose headings name their own record type: taking it by value, by const and
  by var, and returning it; a method called on a function's result. }
uses SysUtils;

type
  TVetor = record
    X, Y: Double;
    function Soma(const Outro: TVetor): TVetor;
    function Escalado(Fator: Double): TVetor;
    procedure Troca(var Outro: TVetor);
    procedure Copia(Origem: TVetor);
    function Igual(Outro: TVetor): Boolean;
    function Texto: string;
  end;

function TVetor.Soma(const Outro: TVetor): TVetor;
begin
  Result.X := X + Outro.X;
  Result.Y := Y + Outro.Y;
end;

function TVetor.Escalado(Fator: Double): TVetor;
begin
  Result := Self;
  Result.X := Result.X * Fator;
  Result.Y := Result.Y * Fator;
end;

procedure TVetor.Troca(var Outro: TVetor);
var t: TVetor;
begin
  t := Self;
  Self := Outro;
  Outro := t;
end;

procedure TVetor.Copia(Origem: TVetor);
begin
  Origem.X := -1;  { a copy: the caller's value stays }
  X := Origem.Y;
  Y := Origem.Y;
end;

function TVetor.Igual(Outro: TVetor): Boolean;
begin
  Result := (X = Outro.X) and (Y = Outro.Y);
end;

function TVetor.Texto: string;
begin
  Result := '(' + FloatToStr(X) + '; ' + FloatToStr(Y) + ')';
end;

var
  a, b, c: TVetor;
  lista: array[0..1] of TVetor;
begin
  a.X := 1; a.Y := 2;
  b.X := 10; b.Y := 20;
  c := a.Soma(b);
  WriteLn(c.Texto, ' ', a.Texto);
  WriteLn(a.Soma(b).Escalado(0.5).Texto);
  a.Troca(b);
  WriteLn(a.Texto, ' ', b.Texto);
  lista[0] := a;
  lista[1] := b;
  lista[0].Troca(lista[1]);
  WriteLn(lista[0].Texto, ' ', lista[1].Texto, ' ', a.Texto);
  c.Copia(a);
  WriteLn(c.Texto, ' ', a.Texto);
  WriteLn(a.Igual(b), ' ', a.Igual(a), ' ', lista[1].Igual(a));
end.
