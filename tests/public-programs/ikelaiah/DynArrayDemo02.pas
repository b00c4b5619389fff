// Source: github.com/ikelaiah/free-pascal-snippets, src/Arrays/DynArrayDemo02/DynArrayDemo02.lpr (MIT)
program DynArrayDemo02;

{$mode objfpc}{$H+}{$J-}

uses
  {$IFDEF UNIX}
  cmem, cthreads,
  {$ENDIF}
  Classes;

type
  TStringArray = array of string;

var
  shoppingList: TStringArray = ('Corn Flakes', 'Eggs', 'Tea', 'Milk',
                                'Cheese', 'Tzatziki', 'Sausages', 'Olives',
                                'Bread', 'Garlic');

  tofuList: array of string = ('Kinu-dofu', 'Momen-dofu',
                               'Iburi-dofu', 'Yuba');

  tempStr: string; // a string placeholder for loops.

begin

  WriteLn('-- array of shopping items');

  for tempStr in shoppingList do
    WriteLn(tempStr);

  WriteLn('-- array of japanese tofu names');

  for tempStr in tofuList do
    WriteLn(tempStr);

  WriteLn('-------------------');
  WriteLn('Press enter to quit');
  ReadLn;
end.
