object Formulario: TForm
  object ppDBPipeline1: TppDBPipeline
    UserName = 'Principal'
  end
  object Relatorio: TppReport
    DataPipeline = ppDBPipeline1
    Units = utScreenPixels
    DeviceType = 'PDF'
    TextFileName = 'saida.pdf'
    PrinterSetup.Duplex = dpVertical
    PrinterSetup.Copies = 2
    object Titulo: TppTitleBand
      NewPage = True
      Height = 40
      object BC: TppBarCode
        BarCodeType = bcInt2of5
        Data = '0123456789'
        PrintHumanReadable = True
        Left = 10
        Top = 5
      end
      object QR: Tpp2DBarCode
        BarCodeType = bcQRCode
        Data = 'texto'
      end
    end
    object Detalhe: TppDetailBand
      mmHeight = 12000
      object Regiao: TppRegion
        mmHeight = 10000
        object DBCLIENTE: TppDBText
          DataField = 'CLIENTE'
          WordWrap = True
          BlankWhenZero = True
          Font.Height = -11
          Color = clYellow
          Transparent = False
        end
        object LN: TppLine
          ParentHeight = True
          Position = lpLeft
          Pen.Width = 2
          Pen.Style = psDash
          StretchWithParent = True
        end
      end
      object SVNOME: TppSystemVariable
        VarType = vtDocumentName
      end
      object IMG: TppDBImage
        DataField = 'FOTO'
        Center = True
      end
      object MM: TppDBMemo
        DataField = 'OBS'
        ShiftWithParent = True
      end
      object CALC: TppDBCalc
        DBCalcType = dcAverage
        DataField = 'VALOR'
        LookAhead = True
      end
      object SH: TppShape
        Shape = stCircle
        Brush.Color = 16711680
      end
    end
  end
end
