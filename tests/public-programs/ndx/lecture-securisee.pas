// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 08-gestion-fichiers-io/exemples/02-lecture-securisee.pas (MIT)
program LectureSecurisee;

var
  MonFichier: TextFile;
  Ligne: string;

begin
  Assign(MonFichier, 'donnees.txt');

  {$I-}  // Desactive la gestion automatique des erreurs
  Reset(MonFichier);
  {$I+}  // Reactive la gestion automatique des erreurs

  if IOResult <> 0 then
  begin
    WriteLn('ERREUR : Le fichier n''existe pas ou est inaccessible !');
    Exit;
  end;

  while not EOF(MonFichier) do
  begin
    ReadLn(MonFichier, Ligne);
    WriteLn(Ligne);
  end;

  Close(MonFichier);
end.
