// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 07-unites-organisation-code/exemples/07-variants.pas (MIT)
{$mode objfpc}{$H+}
program VariantsDemo;

uses
  Variants;

var
  v: Variant;

begin
  v := 10;              // Entier
  WriteLn(v);

  v := 'Hello';         // Chaine
  WriteLn(v);

  v := 3.14;            // Reel
  WriteLn(v);

  v := True;            // Booleen
  WriteLn(v);
end.
