// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 05-types-donnees-structures/exemples/03-extraire-noms.pas (MIT)
program ExtraireNoms;
var
  nomComplet, prenom, nom: String;
  posEspace: Integer;
begin
  Write('Entrez prénom et nom : ');
  ReadLn(nomComplet);

  posEspace := Pos(' ', nomComplet);

  if posEspace > 0 then
  begin
    prenom := Copy(nomComplet, 1, posEspace - 1);
    nom := Copy(nomComplet, posEspace + 1, Length(nomComplet));

    WriteLn('Prénom : ', prenom);
    WriteLn('Nom : ', nom);
  end
  else
    WriteLn('Format incorrect : espace manquant');
end.
