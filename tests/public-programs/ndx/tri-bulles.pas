// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 03-structures-controle/exemples/06-tri-bulles.pas (MIT)
// Made deterministic: fixed values in place of Randomize and Random(100).
program TriBulles;
const
  TAILLE = 8;
  VALEURS: array[1..TAILLE] of Integer = (42, 7, 93, 15, 61, 3, 78, 29);
var
  tableau: array[1..TAILLE] of Integer;
  i, j, temp: Integer;
  echange: Boolean;
  passe: Integer;
begin
  WriteLn('Tableau initial :');
  for i := 1 to TAILLE do
  begin
    tableau[i] := VALEURS[i];
    Write(tableau[i]:4);
  end;
  WriteLn;
  WriteLn;

  WriteLn('=== TRI EN COURS ===');
  passe := 0;

  for i := 1 to TAILLE - 1 do
  begin
    echange := False;
    passe := passe + 1;
    WriteLn('Passe ', passe, ' :');

    for j := 1 to TAILLE - i do
    begin
      if tableau[j] > tableau[j + 1] then
      begin
        temp := tableau[j];
        tableau[j] := tableau[j + 1];
        tableau[j + 1] := temp;
        echange := True;

        Write('  Échange : ', temp, ' <-> ', tableau[j]);
        WriteLn;
      end;
    end;

    Write('  Résultat : ');
    for j := 1 to TAILLE do
      Write(tableau[j]:4);
    WriteLn;
    WriteLn;

    if not echange then
    begin
      WriteLn('Tableau trié ! Arrêt anticipé.');
      break;
    end;
  end;

  WriteLn('=== TABLEAU FINAL ===');
  for i := 1 to TAILLE do
    Write(tableau[i]:4);
  WriteLn;
end.
