// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 07-unites-organisation-code/exemples/07-sysutils-exceptions.pas (MIT)
{$mode objfpc}{$H+}
program SysUtilsExceptions;

uses
  SysUtils;

var
  nombre: Integer;

begin
  try
    nombre := StrToInt('abc');  // Erreur : pas un nombre
  except
    on E: EConvertError do
      WriteLn('Erreur de conversion : ', E.Message);
  end;
end.
