object ppRelVendas: TppReport
  AutoStop = False
  DataPipeline = PPLPrincipal
  PrinterSetup.BinName = 'Default'
  PrinterSetup.DocumentName = 'Vendas por dia'
  PrinterSetup.Orientation = poLandscape
  PrinterSetup.PaperName = 'A4'
  PrinterSetup.PrinterName = 'Default'
  PrinterSetup.SaveDeviceSettings = False
  PrinterSetup.mmMarginBottom = 10000
  PrinterSetup.mmMarginLeft = 15000
  PrinterSetup.mmMarginRight = 15000
  PrinterSetup.mmMarginTop = 10000
  PrinterSetup.mmPaperHeight = 210000
  PrinterSetup.mmPaperWidth = 297000
  PrinterSetup.PaperSize = 9
  DeviceType = 'Screen'
  ShowPrintDialog = False
  Units = utMillimeters
  Version = '7.04'
  mmColumnWidth = 0
  DataPipelineName = 'PPLPrincipal'
  object ppHeaderBand1: TppHeaderBand
    Background.Brush.Style = bsClear
    mmBottomOffset = 0
    mmHeight = 20000
    mmPrintPosition = 0
    object IMLOGO: TppImage
      UserName = 'IMLOGO'
      MaintainAspectRatio = True
      Stretch = True
      Picture.Data = {
        0954506E67496D61676589504E470D0A1A0A0000000D49484452000000020000
        00020802000000FDD49A730000001049444154789C6338A3A404440C100A0020
        76044184D8ACFE0000000049454E44AE426082}
      mmHeight = 10000
      mmLeft = 0
      mmTop = 1000
      mmWidth = 10000
      BandType = 0
      LayerName = Foreground
    end
    object LBTITULO: TppLabel
      UserName = 'LBTITULO'
      Caption = 'Relat'#243'rio de vendas por dia ' +
        '(S'#227'o Paulo)'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clNavy
      Font.Name = 'Arial'
      Font.Size = 14
      Font.Style = [fsBold]
      TextAlignment = taCentered
      Transparent = True
      mmHeight = 6000
      mmLeft = 0
      mmTop = 3000
      mmWidth = 267000
      BandType = 0
      LayerName = Foreground
    end
    object LBCLIENTE: TppLabel
      UserName = 'LBCLIENTE'
      Caption = 'Cliente'
      Font.Name = 'Arial'
      Font.Size = 9
      Font.Style = [fsBold, fsUnderline]
      mmHeight = 4500
      mmLeft = 0
      mmTop = 13000
      mmWidth = 60000
    end
    object LBVALOR: TppLabel
      UserName = 'LBVALOR'
      Caption = 'Valor'
      Font.Name = 'Arial'
      Font.Size = 9
      Font.Style = [fsBold]
      Alignment = taRightJustify
      mmHeight = 4500
      mmLeft = 217000
      mmTop = 13000
      mmWidth = 50000
    end
    object LNHEADER: TppLine
      UserName = 'LNHEADER'
      ParentWidth = True
      Position = lpBottom
      Weight = 0.75
      mmHeight = 2000
      mmLeft = 0
      mmTop = 18000
      mmWidth = 267000
    end
  end
  object ppDetailBand1: TppDetailBand
    mmHeight = 5000
    object DBCLIENTE: TppDBText
      UserName = 'DBCLIENTE'
      DataField = 'CLIENTE'
      DataPipeline = PPLPrincipal
      Font.Name = 'Arial'
      Font.Size = 9
      DataPipelineName = 'PPLPrincipal'
      mmHeight = 4500
      mmLeft = 5000
      mmTop = 500
      mmWidth = 80000
    end
    object DBVALOR: TppDBText
      UserName = 'DBVALOR'
      DataField = 'VALOR'
      DataPipeline = PPLPrincipal
      DisplayFormat = '#,##0.00'
      Font.Name = 'Arial'
      Font.Size = 9
      TextAlignment = taRightJustified
      mmHeight = 4500
      mmLeft = 217000
      mmTop = 500
      mmWidth = 50000
    end
    object VRCOMISSAO: TppVariable
      UserName = 'VRCOMISSAO'
      CalcOrder = 0
      DataType = dtDouble
      mmHeight = 4500
      mmLeft = 150000
      mmTop = 500
      mmWidth = 30000
    end
  end
  object ppFooterBand1: TppFooterBand
    mmHeight = 9000
    object LNFOOTER: TppLine
      UserName = 'LNFOOTER'
      ParentWidth = True
      Pen.Style = psDot
      mmHeight = 1000
      mmWidth = 267000
    end
    object SVDATAHORA: TppSystemVariable
      UserName = 'SVDATAHORA'
      VarType = vtDateTime
      DisplayFormat = 'dd/mm/yyyy hh:nn'
      Font.Name = 'Arial'
      Font.Size = 8
      mmHeight = 4000
      mmLeft = 0
      mmTop = 3000
      mmWidth = 60000
    end
    object SVPAGINA: TppSystemVariable
      UserName = 'SVPAGINA'
      VarType = vtPageSetDesc
      Font.Name = 'Arial'
      Font.Size = 8
      TextAlignment = taRightJustified
      mmHeight = 4000
      mmLeft = 207000
      mmTop = 3000
      mmWidth = 60000
    end
  end
  object ppSummaryBand1: TppSummaryBand
    mmHeight = 40000
    object SHTOTAL: TppShape
      UserName = 'SHTOTAL'
      Brush.Style = bsClear
      Pen.Color = clGray
      Shape = stRoundRect
      mmHeight = 7000
      mmLeft = 150000
      mmTop = 1000
      mmWidth = 117000
    end
    object LBTOTAL: TppLabel
      UserName = 'LBTOTAL'
      Caption = 'Total geral'
      Font.Name = 'Arial'
      Font.Size = 10
      Font.Style = [fsBold]
      mmHeight = 5000
      mmLeft = 152000
      mmTop = 2000
      mmWidth = 40000
    end
    object CLTOTAL: TppDBCalc
      UserName = 'CLTOTAL'
      DataField = 'VALOR'
      DataPipeline = PPLPrincipal
      DisplayFormat = '#,##0.00'
      Font.Name = 'Arial'
      Font.Size = 10
      Font.Style = [fsBold]
      TextAlignment = taRightJustified
      mmHeight = 5000
      mmLeft = 217000
      mmTop = 2000
      mmWidth = 48000
    end
    object MMOBS: TppMemo
      UserName = 'MMOBS'
      Caption = 'MMOBS'
      CharWrap = False
      Lines.Strings = (
        'Valores em reais.'
        'Confer'#234'ncia: setor financeiro.')
      Font.Name = 'Arial'
      Font.Size = 8
      Font.Style = [fsItalic]
      Stretch = True
      mmHeight = 8000
      mmLeft = 0
      mmTop = 10000
      mmWidth = 100000
    end
    object SRSubRelatorio1: TppSubReport
      UserName = 'SRSubRelatorio1'
      ExpandAll = False
      NewPrintJob = False
      ParentWidth = True
      ShiftRelativeTo = MMOBS
      TraverseAllData = True
      DataPipelineName = 'PPLSubRelatorio1'
      mmHeight = 5000
      mmLeft = 0
      mmTop = 20000
      mmWidth = 267000
      BandType = 7
      mmBottomOffset = 0
      mmOverFlowOffset = 0
      mmStopPosition = 0
      object ppChildReport1: TppChildReport
        AutoStop = False
        DataPipeline = PPLSubRelatorio1
        PrinterSetup.BinName = 'Default'
        PrinterSetup.PaperName = 'A4'
        Units = utMillimeters
        Version = '7.04'
        DataPipelineName = 'PPLSubRelatorio1'
        object ppTitleBand1: TppTitleBand
          mmHeight = 6000
          object LBVENDEDORES: TppLabel
            UserName = 'LBVENDEDORES'
            Caption = 'Vendedores do per'#237'odo'
            Font.Name = 'Arial'
            Font.Size = 9
            Font.Style = [fsBold]
            mmHeight = 4500
            mmLeft = 0
            mmTop = 1000
            mmWidth = 80000
          end
        end
        object ppDetailBand2: TppDetailBand
          mmHeight = 5000
          object DBVENDEDOR: TppDBText
            UserName = 'DBVENDEDOR'
            DataField = 'VENDEDOR'
            DataPipeline = PPLSubRelatorio1
            Font.Name = 'Arial'
            Font.Size = 9
            mmHeight = 4500
            mmLeft = 5000
            mmTop = 0
            mmWidth = 60000
          end
          object DBOCORRENCIAS: TppDBText
            UserName = 'DBOCORRENCIAS'
            DataField = 'OCORRENCIAS'
            DataPipeline = PPLSubRelatorio1
            Font.Name = 'Arial'
            Font.Size = 9
            Font.Color = $000080FF
            TextAlignment = taRightJustified
            mmHeight = 4500
            mmLeft = 70000
            mmTop = 0
            mmWidth = 20000
          end
        end
      end
    end
  end
  object ppGroup1: TppGroup
    BreakName = 'DATA'
    DataPipeline = PPLPrincipal
    GroupFileSettings.NewFile = False
    KeepTogether = True
    OutlineSettings.CreateNode = True
    ReprintOnSubsequentPage = True
    UserName = 'GrupoData'
    mmNewColumnThreshold = 0
    mmNewPageThreshold = 0
    DataPipelineName = 'PPLPrincipal'
    object ppGroupHeaderBand1: TppGroupHeaderBand
      mmHeight = 6000
      object LBDIA: TppLabel
        UserName = 'LBDIA'
        Caption = 'Dia:'
        Font.Name = 'Arial'
        Font.Size = 9
        Font.Style = [fsBold]
        Angle = 90
        mmHeight = 4500
        mmLeft = 0
        mmTop = 1000
        mmWidth = 10000
      end
      object DBDIA: TppDBText
        UserName = 'DBDIA'
        DataField = 'DATA'
        DataPipeline = PPLPrincipal
        DisplayFormat = 'dd/mm/yyyy'
        Font.Name = 'Arial'
        Font.Size = 9
        Font.Style = [fsBold]
        mmHeight = 4500
        mmLeft = 12000
        mmTop = 1000
        mmWidth = 30000
      end
    end
    object ppGroupFooterBand1: TppGroupFooterBand
      mmHeight = 7000
      object LBTOTALDIA: TppLabel
        UserName = 'LBTOTALDIA'
        Caption = 'Total do dia'
        Font.Name = 'Arial'
        Font.Size = 9
        Angle = 90
        mmHeight = 4500
        mmLeft = 150000
        mmTop = 1000
        mmWidth = 40000
      end
      object CLTOTALDIA: TppDBCalc
        UserName = 'CLTOTALDIA'
        DataField = 'VALOR'
        DataPipeline = PPLPrincipal
        DisplayFormat = '#,##0.00'
        Font.Name = 'Arial'
        Font.Size = 9
        ResetGroup = ppGroup1
        TextAlignment = taRightJustified
        mmHeight = 4500
        mmLeft = 217000
        mmTop = 1000
        mmWidth = 50000
      end
    end
  end
  object raCodeModule1: TraCodeModule
    ProgramStream = {
      01060F5472614576656E7448616E646C6572000B50726F6772616D4E616D65}
  end
  object ppDesignLayers1: TppDesignLayers
    object ppDesignLayer1: TppDesignLayer
      UserName = 'Foreground'
      LayerType = ltBanded
      Index = 0
    end
  end
  object ppParameterList1: TppParameterList
  end
end
