// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 07-unites-organisation-code/exemples/07-classes-stringlist.pas (MIT)
{$mode objfpc}{$H+}
program ClassesStringList;

uses
  Classes, SysUtils;

var
  liste: TStringList;
  i: Integer;

begin
  liste := TStringList.Create;
  try
    liste.Add('Pomme');
    liste.Add('Banane');
    liste.Add('Orange');

    WriteLn('Premier : ', liste[0]);  // 'Pomme'
    WriteLn('Nombre : ', liste.Count);  // 3

    for i := 0 to liste.Count - 1 do
      WriteLn(i, ': ', liste[i]);

    liste.Sort;
    WriteLn('Apres tri :');
    for i := 0 to liste.Count - 1 do
      WriteLn(i, ': ', liste[i]);

    if liste.IndexOf('Banane') >= 0 then
      WriteLn('Banane trouvée !');

  finally
    liste.Free;  // Toujours liberer !
  end;
end.
