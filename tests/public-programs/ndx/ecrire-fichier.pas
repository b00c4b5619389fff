// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 08-gestion-fichiers-io/exemples/02-ecrire-fichier.pas (MIT)
program EcrireFichier;

var
  MonFichier: TextFile;
  i: Integer;

begin
  Assign(MonFichier, 'nombres.txt');
  Rewrite(MonFichier);

  WriteLn(MonFichier, 'Liste des premiers nombres :');
  WriteLn(MonFichier, '----------------------------');

  for i := 1 to 10 do
    WriteLn(MonFichier, 'Nombre ', i, ' : ', i * i);

  Close(MonFichier);

  WriteLn('Fichier créé avec succès !');
end.
