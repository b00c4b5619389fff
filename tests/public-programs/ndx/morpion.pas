// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 05-types-donnees-structures/exemples/02-morpion.pas (MIT)
program Morpion;
var
  grille: array[1..3, 1..3] of Char;
  ligne, colonne: Integer;
begin
  for ligne := 1 to 3 do
    for colonne := 1 to 3 do
      grille[ligne, colonne] := '.';

  grille[1, 1] := 'X';
  grille[1, 2] := 'O';
  grille[2, 2] := 'X';
  grille[3, 3] := 'O';

  WriteLn('Grille de jeu :');
  WriteLn('  1 2 3');
  for ligne := 1 to 3 do
  begin
    Write(ligne, ' ');
    for colonne := 1 to 3 do
      Write(grille[ligne, colonne], ' ');
    WriteLn;
  end;
end.
