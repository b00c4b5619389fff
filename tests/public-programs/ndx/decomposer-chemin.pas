// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 08-gestion-fichiers-io/exemples/07-decomposer-chemin.pas (MIT)
{$mode objfpc}{$H+}
program DecomposerChemin;

uses
  SysUtils;

procedure AnalyserChemin(Chemin: string);
begin
  WriteLn('=== ANALYSE DU CHEMIN ===');
  WriteLn('Chemin complet  : ', Chemin);
  WriteLn('Lecteur         : ', ExtractFileDrive(Chemin));
  WriteLn('Répertoire (/)  : ', ExtractFilePath(Chemin));
  WriteLn('Répertoire      : ', ExtractFileDir(Chemin));
  WriteLn('Nom du fichier  : ', ExtractFileName(Chemin));
  WriteLn('Extension       : ', ExtractFileExt(Chemin));
  WriteLn('========================');
end;

begin
  AnalyserChemin('/home/jean/documents/rapport.pdf');
  WriteLn;
  AnalyserChemin('config/settings.ini');
end.
