// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 04-procedures-fonctions/exemples/09-tours-hanoi.pas (MIT)
program ToursHanoi;

procedure DeplacerDisques(n: Integer; source, destination, auxiliaire: Char);
begin
  if n = 1 then
  begin
    // Cas de base : déplacer un seul disque
    WriteLn('Déplacer disque de ', source, ' vers ', destination);
  end
  else
  begin
    DeplacerDisques(n - 1, source, auxiliaire, destination);
    WriteLn('Déplacer disque de ', source, ' vers ', destination);
    DeplacerDisques(n - 1, auxiliaire, destination, source);
  end;
end;

begin
  WriteLn('Solution pour 3 disques :');
  DeplacerDisques(3, 'A', 'C', 'B');
end.
