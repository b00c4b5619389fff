// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 02-introduction-langage-pascal/exemples/07-format-prix.pas (MIT)
program FormatPrix;
var
  prixHT, tva, prixTTC: real;
begin
  prixHT := 100.0;
  tva := prixHT * 0.20;
  prixTTC := prixHT + tva;

  WriteLn('Prix HT    : ', prixHT:8:2, ' €');
  WriteLn('TVA (20%)  : ', tva:8:2, ' €');
  WriteLn('Prix TTC   : ', prixTTC:8:2, ' €');
end.
