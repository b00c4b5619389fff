// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 04-procedures-fonctions/exemples/07-calculatrice.pas (MIT)
{$mode objfpc}{$H+}
program Calculatrice;

function Additionner(a, b: Integer): Integer; overload;
begin
  Result := a + b;
end;

function Additionner(a, b, c: Integer): Integer; overload;
begin
  Result := a + b + c;
end;

function Additionner(a, b: Real): Real; overload;
begin
  Result := a + b;
end;

function Multiplier(a, b: Integer): Integer; overload;
begin
  Result := a * b;
end;

function Multiplier(a, b: Real): Real; overload;
begin
  Result := a * b;
end;

procedure AfficherResultat(operation: String; resultat: Integer); overload;
begin
  WriteLn(operation, ' = ', resultat);
end;

procedure AfficherResultat(operation: String; resultat: Real); overload;
begin
  WriteLn(operation, ' = ', resultat:0:2);
end;

var
  resInt: Integer;
  resReal: Real;
begin
  resInt := Additionner(5, 3);
  AfficherResultat('5 + 3', resInt);

  resInt := Additionner(5, 3, 2);
  AfficherResultat('5 + 3 + 2', resInt);

  resReal := Additionner(2.5, 3.7);
  AfficherResultat('2.5 + 3.7', resReal);

  resInt := Multiplier(4, 7);
  AfficherResultat('4 × 7', resInt);

  resReal := Multiplier(2.5, 4.0);
  AfficherResultat('2.5 × 4.0', resReal);
end.
